/* The management interface (v1.0: client and server side) and the
 * remote-management interface of the version-1.5 model (v0: server side
 * only): their interface descriptions, type vectors, offset vectors, entry
 * vector types, client stubs and server stubs. The managers behind the
 * server stubs are those of rpc/commgmt.h; start-up registers both server
 * sides. */
#ifndef RPC_NDR_MGMTSTUB_H
#define RPC_NDR_MGMTSTUB_H

#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/commgmt.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define MGMT_V1_0_OPCNT 5
#define RRPC_V0_0_OPCNT 4

/* One routine per operation, in operation-number order: the client stubs
 * and the managers share the signatures. */
typedef struct mgmt_v1_0_epv_t {
  void (*rpc__mgmt_inq_if_ids)(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *if_id_vector,
                               unsigned32 *status);
  void (*rpc__mgmt_inq_stats)(rpc_binding_handle_t binding, unsigned32 *count, unsigned32 statistics[],
                              unsigned32 *status);
  boolean32 (*rpc__mgmt_is_server_listening)(rpc_binding_handle_t binding, unsigned32 *status);
  void (*rpc__mgmt_stop_server_listening)(rpc_binding_handle_t binding, unsigned32 *status);
  void (*rpc__mgmt_inq_princ_name)(rpc_binding_handle_t binding, unsigned32 authn_proto,
                                   unsigned32 princ_name_size, unsigned char princ_name[],
                                   unsigned32 *status);
} mgmt_v1_0_epv_t;

typedef struct rrpc_v0_0_epv_t {
  void (*rrpc_are_you_there)(rpc_binding_handle_t binding, unsigned32 *status);
  void (*rrpc_inq_stats)(rpc_binding_handle_t binding, unsigned32 max_index, unsigned32 stats[],
                         signed32 *last, unsigned32 *status);
  void (*rrpc_inq_interfaces)(rpc_binding_handle_t binding, unsigned32 max_index, rrpc_if_spec_t ifs[],
                              signed32 *last, unsigned32 *status);
  void (*rrpc_shutdown)(rpc_binding_handle_t binding, unsigned32 *status);
} rrpc_v0_0_epv_t;

extern rpc_if_rep_p_t const mgmt_v1_0_c_ifspec;
extern rpc_if_rep_p_t const mgmt_v1_0_s_ifspec;
extern rpc_if_rep_p_t const rrpc_v0_0_s_ifspec;

/* Client stubs. */
extern const mgmt_v1_0_epv_t mgmt_v1_0_c_epv;
/* Server stubs, in operation-number order (the server stub vectors the
 * server-side descriptions carry). */
extern const rpc_v2_server_stub_proc_t mgmt_v1_0_s_epv[MGMT_V1_0_OPCNT];
extern const rpc_v2_server_stub_proc_t rrpc_v0_0_s_epv[RRPC_V0_0_OPCNT];
/* The managers of this runtime, registered at start-up. */
extern const mgmt_v1_0_epv_t rpc_g_mgmt_mgr_epv;
extern const rrpc_v0_0_epv_t rpc_g_rrpc_mgr_epv;

/* Type and offset vectors (offset vectors describe this machine). */
extern const rpc_stub_type_vector mgmt_v1_0_type_vector[];
extern const unsigned32 mgmt_v1_0_type_vector_size;
extern const unsigned32 mgmt_v1_0_offset_vector[];
extern const rpc_stub_type_vector rrpc_v0_0_type_vector[];
extern const unsigned32 rrpc_v0_0_type_vector_size;
extern const unsigned32 rrpc_v0_0_offset_vector[];

/* The client stubs. A failed start or transceive comes back in *status; a
 * fault from the server is raised. */
void rpc__mgmt_inq_if_ids(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *if_id_vector,
                          unsigned32 *status);
/* *count: in, the values statistics[] holds; out, the values received
 * (never more than it holds: a server that sends more is refused). */
void rpc__mgmt_inq_stats(rpc_binding_handle_t binding, unsigned32 *count, unsigned32 statistics[],
                         unsigned32 *status);
/* The server's answer, meaningful only with *status 0. */
boolean32 rpc__mgmt_is_server_listening(rpc_binding_handle_t binding, unsigned32 *status);
void rpc__mgmt_stop_server_listening(rpc_binding_handle_t binding, unsigned32 *status);
void rpc__mgmt_inq_princ_name(rpc_binding_handle_t binding, unsigned32 authn_proto,
                              unsigned32 princ_name_size, unsigned char princ_name[], unsigned32 *status);

/* The server stubs. */
void mgmt_stub_inq_if_ids(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                          pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                          unsigned32 *status);
void mgmt_stub_inq_stats(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                         pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                         unsigned32 *status);
void mgmt_stub_is_server_listening(rpc_binding_handle_t binding, rpc_call_handle_t call,
                                   rpc_iovector_elt_t *elt, pointer_t drep, rpc_transfer_syntax_p_t syntax,
                                   rpc_mgr_epv_t mgr_epv, unsigned32 *status);
void mgmt_stub_stop_server_listening(rpc_binding_handle_t binding, rpc_call_handle_t call,
                                     rpc_iovector_elt_t *elt, pointer_t drep, rpc_transfer_syntax_p_t syntax,
                                     rpc_mgr_epv_t mgr_epv, unsigned32 *status);
void mgmt_stub_inq_princ_name(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                              pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                              unsigned32 *status);
void rrpc_stub_are_you_there(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                             pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                             unsigned32 *status);
void rrpc_stub_inq_stats(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                         pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                         unsigned32 *status);
void rrpc_stub_inq_interfaces(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                              pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                              unsigned32 *status);
void rrpc_stub_shutdown(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                        pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t mgr_epv,
                        unsigned32 *status);

/* Start-up: registers the remote-management interface as internal. */
void rpc__rrpc_init(unsigned32 *status);

RPC_END_DECLS

#endif
