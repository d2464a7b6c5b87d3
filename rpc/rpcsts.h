/* Status codes of the runtime (component "rpc", 0x16c9a0xx) used by the
 * runtime's core. The threads and exception statuses (component "thd",
 * 0x177db0xx) are in rpc/exc_handling.h; each module that adds statuses adds
 * them here. */
#ifndef RPC_RPCSTS_H
#define RPC_RPCSTS_H

#define rpc_s_ok 0x0u
#define rpc_s_cant_create_socket 0x16c9a002u  /* a socket for a protocol sequence cannot be opened */
#define rpc_s_cant_bind_socket 0x16c9a003u    /* ... or bound */
#define rpc_s_no_memory 0x16c9a012u
#define rpc_s_coding_error 0x16c9a01au  /* internal coding error: stored first by public routines */
#define rpc_s_invalid_binding 0x16c9a01du
#define rpc_s_port_restriction_set 0x16c9a01eu  /* a protocol sequence's ports are restricted already */
#define rpc_s_invalid_rpc_protseq 0x16c9a020u   /* no such protocol sequence */
#define rpc_s_cant_inq_socket 0x16c9a029u       /* a socket's local name cannot be read */
#define rpc_s_invalid_naf_id 0x16c9a02au        /* an address of another family */
#define rpc_s_inval_net_addr 0x16c9a02bu        /* a network address that is malformed or does not resolve */
#define rpc_s_invalid_endpoint_format 0x16c9a04eu
#define rpc_s_cant_inq_peer 0x16c9a05bu       /* the peer of a socket cannot be read */
#define rpc_s_cant_get_if_id 0x16c9a05cu      /* the type or family of a socket cannot be had */
#define rpc_s_protseq_not_supported 0x16c9a05du
#define rpc_s_invalid_arg 0x16c9a063u         /* a missing argument, or no port restriction */
#define rpc_s_cant_nodelay 0x16c9a068u
#define rpc_s_not_rpc_tower 0x16c9a069u        /* a tower that names no protocol sequence */
#define rpc_s_invalid_rpc_protid 0x16c9a06au   /* a protocol floor that names no protocol here */
#define rpc_s_invalid_rpc_floor 0x16c9a06bu    /* a floor that should hold a UUID does not */
#define rpc_s_no_tower_form 0x16c9a0c5u        /* lower floors asked for an address or protocol that has none */
#define rpc_s_invalid_lower_floors 0x16c9a0c6u /* lower floors that name no address of the family */

/* Bindings, network services, listener and call threads. */
#define rpc_s_binding_has_no_auth 0x16c9a010u     /* the binding carries no authentication */
#define rpc_s_unknown_authn_service 0x16c9a011u   /* no module behind that authentication protocol */
#define rpc_s_object_not_found 0x16c9a01bu
#define rpc_s_cthread_not_found 0x16c9a01cu       /* the pool-selection routine refused, or the queue is full */
#define rpc_s_already_registered 0x16c9a01eu      /* the object has that very type already */
#define rpc_s_endpoint_not_found 0x16c9a01fu      /* no well-known endpoint for the protocol sequence */
#define rpc_s_desc_not_registered 0x16c9a021u     /* a socket that is not in the listener table */
#define rpc_s_already_listening 0x16c9a022u
#define rpc_s_no_protseqs 0x16c9a023u             /* no protocol sequence is supported */
#define rpc_s_no_protseqs_registered 0x16c9a024u  /* no server socket to listen on */
#define rpc_s_no_bindings 0x16c9a025u
#define rpc_s_max_descs_exceeded 0x16c9a026u      /* the listener table is full */
#define rpc_s_no_interfaces 0x16c9a027u           /* no interface description, or none registered */
#define rpc_s_invalid_timeout 0x16c9a028u
#define rpc_s_unknown_if 0x16c9a02cu
#define rpc_s_no_fault 0x16c9a02fu
#define rpc_s_call_cancelled 0x16c9a031u
#define rpc_s_invalid_object 0x16c9a03au          /* a null or nil object UUID */
#define rpc_s_invalid_string_binding 0x16c9a040u
#define rpc_s_unknown_mgr_type 0x16c9a050u        /* no manager for the type, or nothing to unregister */
#define rpc_s_no_addrs 0x16c9a05au                /* the family reports no local address */
#define rpc_s_type_already_registered 0x16c9a061u
#define rpc_s_wrong_kind_of_binding 0x16c9a065u   /* a server binding where a client one is needed, or back */
#define rpc_s_call_queued 0x16c9a067u             /* not an error: the call runs when a thread is free */
#define rpc_s_max_calls_too_large 0x16c9a06fu     /* more calls than one well-known endpoint takes */
#define rpc_s_invalid_thread_count 0x16c9a0c8u    /* a pool of no threads */
#define rpc_s_cthread_create_failed 0x16c9a0c9u
#define rpc_s_cthreads_not_started 0x16c9a0ccu    /* the server is not listening */
#define rpc_s_key_func_not_allowed 0x16c9a0fcu    /* the default authentication with a get-key routine */
#define rpc_s_unsupported_stub_version 0x16c9a0fdu
#define rpc_s_wrong_ifspec_version 0x16c9a0feu
#define rpc_s_proto_unsupp_by_auth 0x16c9a0ffu    /* the module has no vector for the RPC protocol */
#define rpc_s_no_mgr_epv 0x16c9a102u              /* no manager vector given and none in the interface */
#define rpc_s_not_listening 0x16c9a10fu
/* A binding that already holds the most references it can count. */
#define rpc_s_binding_refs_exhausted rpc_s_no_memory

/* The address families' broadcast inquiries and local-address inquiry
 * report these raw values. */
#define rpc_s_naf_failure 0xffffffffu
#define rpc_s_broadcast_open_failed 0xfffffff9u
#define rpc_s_broadcast_name_failed 0xfffffffcu

/* The datagram protocol's calls. */
#define rpc_s_dg_bcast_too_big 0x16c9a00du   /* broadcast data needing a second fragment */
#define rpc_s_call_faulted 0x16c9a014u       /* the server answered with a fault */
#define rpc_s_comm_failure 0x16c9a016u       /* the peer stayed silent too long */
#define rpc_s_call_orphaned 0x16c9a05eu
#define rpc_s_dg_sock_disabled 0x16c9a0dfu   /* the call's socket failed for good */
#define rpc_s_dg_auth_keep 0x16c9a10cu       /* a module's receive check: good, as it stands */

/* NCA statuses, as rejects and faults carry them between peers. */
#define nca_s_invalid_auth_trailer 0x1c01000bu /* a datagram trailer missing or of another module */
#define nca_s_server_too_busy 0x1c010014u      /* no room for the call; a client reads rpc_s_server_too_busy */

/* Client calls: how a call ended, and the statuses a server's reject
 * maps to. */
#define rpc_s_op_rng_error 0x16c9a001u        /* no such operation in the interface */
#define rpc_s_wrong_boot_time 0x16c9a006u     /* the server restarted during the call */
#define rpc_s_who_are_you_failed 0x16c9a02du
#define rpc_s_cancel_timeout 0x16c9a030u      /* a cancelled call's server did not answer in time */
#define rpc_s_protocol_error 0x16c9a03eu
#define rpc_s_unsupported_type 0x16c9a05fu
#define rpc_s_unknown_reject 0x16c9a060u      /* a reject whose status is not known */
#define rpc_s_call_timeout 0x16c9a06cu        /* the binding's call timeout ran out */
#define rpc_s_manager_not_entered 0x16c9a06eu

/* How a call over ncacn_ip_tcp ends when its connection fails. */
#define rpc_s_cant_connect 0x16c9a034u        /* a connect failed for a reason with no status of its own */
#define rpc_s_connection_aborted 0x16c9a035u  /* the association was aborted */
#define rpc_s_connection_closed 0x16c9a036u   /* the connection ended during the call */
#define rpc_s_connect_timed_out 0x16c9a041u
#define rpc_s_connect_rejected 0x16c9a042u    /* nothing listens at the endpoint */
#define rpc_s_network_unreachable 0x16c9a043u
#define rpc_s_connect_no_resources 0x16c9a044u
#define rpc_s_rem_network_shutdown 0x16c9a045u
#define rpc_s_too_many_rem_connects 0x16c9a046u
#define rpc_s_no_rem_endpoint 0x16c9a047u
#define rpc_s_rem_host_down 0x16c9a048u
#define rpc_s_host_unreachable 0x16c9a049u
#define rpc_s_access_control_info_inv 0x16c9a04au
#define rpc_s_loc_connect_aborted 0x16c9a04bu
#define rpc_s_connect_closed_by_rem 0x16c9a04cu
#define rpc_s_rem_host_crashed 0x16c9a04du
#define rpc_s_assoc_shutdown 0x16c9a056u      /* the server asked for the connection to close */
#define rpc_s_server_too_busy 0x16c9a070u     /* the server refused the connection or the call: a limit */
#define rpc_s_rpc_prot_version_mismatch 0x16c9a072u

/* Management. */
#define rpc_s_mgmt_op_disallowed 0x16c9a06du  /* the authorization function refused the operation */
#define rpc_s_binding_incomplete 0x16c9a0fbu  /* no endpoint and the nil object: nothing to resolve */
#define rrpc_s_stats_unavailable 0x1c040002u
#define rrpc_s_interfaces_unavailable 0x1c040003u
#define rrpc_s_op_refused 0x1c040004u

/* The UUID routines. */
#define uuid_s_ok 0x0u
#define uuid_s_bad_version 0x16c9a088u     /* the reserved variant 111xxxxx */
#define uuid_s_no_address 0x16c9a08bu      /* no node address */
#define uuid_s_internal_error 0x16c9a08du  /* the time comparison gave no result */
#define uuid_s_coding_error 0x16c9a08eu    /* stored first by every UUID routine */
#define uuid_s_invalid_string_uuid 0x16c9a08fu
#define uuid_s_no_memory 0x16c9a090u

#endif
