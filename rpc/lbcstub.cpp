// The location brokers' client stubs: each lays out its request (lbstub.cpp),
// sends it with rpc_$sar and reads the reply.
//
// Failures of the call go on as signals: each stub but the probe keeps a
// cleanup handler that gives back its request buffer and passes the status
// on, and a reply the reader refuses is signalled through that handler as
// nca_s_fault_invalid_bound. No frame here holds anything with a
// destructor, since a signal jumps over it.
#include <setjmp.h>

#include "rpc/lbstub.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/pfm15.h"

namespace {

constexpr rpc_$drep_t kLocalDrep = 1;

// A reply as rpc_$sar handed it over. rpc_$sar gives the body alone,
// without the header room a handle may leave in front of requests, so the
// body is read from its start.
struct Reply {
  unsigned8 frame[lb__frame_buffer_size];
  unsigned8 *data;
  unsigned32 len;
  rpc_$drep_t drep;
  unsigned8 must_free;
};

void Send(rpc_$handle_t h, unsigned32 options, const rpc_$if_spec_t *ifspec, unsigned32 op, lb__request_t *req,
          unsigned32 body_len, Reply *reply) {
  reply->drep = kLocalDrep;
  reply->must_free = 0;
  reply->len = 0;
  unsigned32 st;
  rpc_$sar(h, options, ifspec, op, req->buf, body_len, reply->frame, sizeof reply->frame, &reply->data, &reply->len,
           &reply->drep, &reply->must_free, &st);
}

void FreeReply(Reply *reply) {
  if (reply->must_free) rpc_$free(reply->data);
  reply->must_free = 0;
}

// The stubs' cleanup: the request buffer goes back, the status goes on.
[[noreturn]] void PassOn(lb__request_t *req, unsigned32 signalled) {
  lb__request_free(req);
  pfm_$signal(signalled);
}

void InsertDelete(rpc_$handle_t h, const rpc_$if_spec_t *ifspec, unsigned32 op, const lb_$entry_t *entry,
                  unsigned32 *st) {
  lb__request_t req;
  req.buf = nullptr;
  pfm_$cleanup_rec_t rec;
  const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) PassOn(&req, signalled);
  lb__request_insert_delete(&req, h->data_offset, entry);
  Reply reply;
  Send(h, 0, ifspec, op, &req, lb__entry_body_len, &reply);
  const unsigned32 refused = lb__read_status_reply(reply.data, reply.len, reply.drep, st);
  FreeReply(&reply);
  if (refused) pfm_$signal(refused);
  lb__request_free(&req);
  unsigned32 rls;
  pfm_$rls_cleanup(&rec, &rls);
}

void Lookup(rpc_$handle_t h, const rpc_$if_spec_t *ifspec, lb__broker_kind_t kind, const uuid_$t *object,
            const uuid_$t *obj_type, const uuid_$t *obj_interface, unsigned32 *entry_handle,
            unsigned32 max_num_results, unsigned32 *num_results, lb_$entry_t *results, unsigned32 *st) {
  lb__request_t req;
  req.buf = nullptr;
  pfm_$cleanup_rec_t rec;
  const unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) PassOn(&req, signalled);
  lb__request_lookup(&req, h->data_offset, object, obj_type, obj_interface, *entry_handle, max_num_results);
  Reply reply;
  Send(h, rpc_$idempotent, ifspec, lb__op_lookup, &req, lb__lookup_body_len, &reply);
  lb__lookup_reply_t out;
  const unsigned32 refused =
      lb__read_lookup_reply(reply.data, reply.len, reply.drep, kind, max_num_results, &out, results);
  FreeReply(&reply);
  if (refused) pfm_$signal(refused);
  *entry_handle = out.entry_handle;
  *num_results = out.num_results;
  *st = out.status;
  lb__request_free(&req);
  unsigned32 rls;
  pfm_$rls_cleanup(&rec, &rls);
}

}  // namespace

extern "C" {

void glb_$insert(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st) {
  InsertDelete(h, &glb_v4_c_ifspec, lb__op_insert, entry, st);
}

void glb_$delete(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st) {
  InsertDelete(h, &glb_v4_c_ifspec, lb__op_delete, entry, st);
}

void llb_$insert(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st) {
  InsertDelete(h, &llb_v4_c_ifspec, lb__op_insert, entry, st);
}

void llb_$delete(rpc_$handle_t h, const lb_$entry_t *entry, unsigned32 *st) {
  InsertDelete(h, &llb_v4_c_ifspec, lb__op_delete, entry, st);
}

void glb_$lookup(rpc_$handle_t h, const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                 unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                 lb_$entry_t *results, unsigned32 *st) {
  Lookup(h, &glb_v4_c_ifspec, lb__glb, object, obj_type, obj_interface, entry_handle, max_num_results, num_results,
         results, st);
}

void llb_$lookup(rpc_$handle_t h, const uuid_$t *object, const uuid_$t *obj_type, const uuid_$t *obj_interface,
                 unsigned32 *entry_handle, unsigned32 max_num_results, unsigned32 *num_results,
                 lb_$entry_t *results, unsigned32 *st) {
  Lookup(h, &llb_v4_c_ifspec, lb__llb, object, obj_type, obj_interface, entry_handle, max_num_results, num_results,
         results, st);
}

void glb_$probe(rpc_$handle_t h) {
  lb__request_t req;
  req.buf = req.frame;
  Reply reply;
  Send(h, rpc_$brdcst, &glb_v4_c_ifspec, lb__op_probe, &req, 0, &reply);
  // The answer is not read, but a long one still has its block.
  FreeReply(&reply);
}

const glb_v4_c_epv_t glb_v4_c_epv = {glb_$insert, glb_$delete, glb_$lookup, glb_$probe};
const llb_v4_c_epv_t llb_v4_c_epv = {llb_$insert, llb_$delete, llb_$lookup};

}  // extern "C"
