/* A header the cases keep out of the install. */
void rpc_fx_private(void);
