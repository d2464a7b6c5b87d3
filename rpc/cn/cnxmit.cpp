// Gathering a call's outgoing stub data into fragments.
#include <cstring>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"

namespace {

void PutU16(unsigned8 *p, unsigned16 v) {
  p[0] = static_cast<unsigned8>(v);
  p[1] = static_cast<unsigned8>(v >> 8);
}

unsigned8 *Header(rpc_cn_call_rep_p_t call_rep) { return call_rep->header_buf->data_p; }

// The most elements gathering may use: with a trailer one slot stays free
// for the padding sent before it.
unsigned16 MaxElts(rpc_cn_call_rep_p_t call_rep) {
  return call_rep->sec_context ? RPC_C_MAX_IOVEC_LEN - 1 : RPC_C_MAX_IOVEC_LEN;
}

// The index one past the last data element.
unsigned16 DataEnd(rpc_cn_call_rep_p_t call_rep) {
  unsigned16 n = call_rep->out_vector.num_elt;
  return call_rep->sec_context ? static_cast<unsigned16>(n - 1) : n;
}

void ReleaseElt(rpc_iovector_elt_t *elt) {
  if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
  elt->buff_dealloc = nullptr;
  elt->buff_addr = nullptr;
}

// Whole fragments of a large linked stub buffer leave this many to a write.
constexpr unsigned32 kFragsPerWrite = 16;

// Sends, from the start of piece, the whole fragments that more of it
// follows, kFragsPerWrite to a write; the last piece of at most one
// fragment's data stays for the caller to gather. Only where every such
// fragment has the header as it stands: the call's first fragment (whose
// header the send marks) and fragments with a trailer go one by one.
void SendWholeFrags(rpc_cn_call_rep_p_t call_rep, rpc_iovector_elt_t *piece, unsigned32 *st) {
  *st = rpc_s_ok;
  unsigned8 *hdr = Header(call_rep);
  if (call_rep->sec_context || (hdr[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_FIRST_FRAG)) return;
  unsigned32 body = call_rep->max_xmit_frag - call_rep->hdr_bytes;
  PutU16(hdr + RPC_C_CN_OFF_FRAG_LEN, static_cast<unsigned16>(call_rep->max_xmit_frag));
  while (piece->data_len > body) {
    unsigned32 count = (piece->data_len - 1) / body;
    if (count > kFragsPerWrite) count = kFragsPerWrite;
    rpc__cn_assoc_send_frags(call_rep->assoc, hdr, call_rep->hdr_bytes, piece->data_addr, body, count, st);
    if (*st != rpc_s_ok) return;
    call_rep->frag_count += count;
    piece->data_addr += count * body;
    piece->data_len -= count * body;
  }
}

// Send what is gathered, drop the sent data and start the next fragment.
void Flush(rpc_cn_call_rep_p_t call_rep, unsigned32 *st) {
  rpc__cn_transmit_buffers(call_rep, st);
  if (*st != rpc_s_ok) return;
  rpc__cn_buffer_release_data(call_rep);
  rpc__cn_buffer_reset(call_rep);
}

}  // namespace

void rpc__cn_fragbuf_release_elt(unsigned8 *buff_addr) {
  auto *fb = reinterpret_cast<rpc_cn_fragbuf_p_t>(buff_addr);
  RPC_CN_FRAGBUF_RELEASE(fb);
}

void rpc__cn_buffer_reset(rpc_cn_call_rep_p_t call_rep) {
  call_rep->out_vector.num_elt = 1;
  call_rep->cur_elt = 0;
  call_rep->frag_bytes = call_rep->hdr_bytes;
  call_rep->buf_space = RPC_C_CN_SMALL_FRAG_SIZE - call_rep->hdr_bytes;
  call_rep->write_ptr = Header(call_rep) + call_rep->hdr_bytes;
  call_rep->out_vector.elt[0].data_len = call_rep->hdr_bytes;
  if (call_rep->sec_context) {
    // The trailer rides in its own buffer: copying resumes right behind
    // the packet header.
    call_rep->write_ptr -= call_rep->trailer_buf->data_size;
    call_rep->out_vector.num_elt = 2;
  }
}

void rpc__cn_buffer_release_data(rpc_cn_call_rep_p_t call_rep) {
  unsigned16 end = DataEnd(call_rep);
  for (unsigned16 i = 1; i < end; i++) ReleaseElt(&call_rep->out_vector.elt[i]);
}

void rpc__cn_buffer_add_large(rpc_cn_call_rep_p_t call_rep, unsigned32 *st) {
  *st = rpc_s_ok;
  rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(TRUE);
  if (!fb) {
    *st = rpc_s_no_memory;
    return;
  }
  unsigned32 idx = call_rep->cur_elt + 1;
  rpc_iovector_elt_t *elt = &call_rep->out_vector.elt[idx];
  elt->buff_dealloc = rpc__cn_fragbuf_release_elt;
  elt->flags = 0;
  elt->buff_addr = reinterpret_cast<unsigned8 *>(fb);
  elt->buff_len = fb->max_data_size;
  elt->data_addr = fb->data_p;
  elt->data_len = 0;
  call_rep->out_vector.num_elt++;
  call_rep->cur_elt = idx;
  call_rep->buf_space = rpc_g_cn_max_frag_size;
  call_rep->write_ptr = fb->data_p;
}

void rpc__cn_buffer_copy_data(rpc_cn_call_rep_p_t call_rep, rpc_iovector_elt_p_t stub_elt, unsigned32 *st) {
  *st = rpc_s_ok;
  const unsigned8 *src = stub_elt->data_addr;
  unsigned32 remaining = stub_elt->data_len;
  while (remaining > 0) {
    if (call_rep->frag_bytes >= call_rep->max_xmit_frag) {
      Flush(call_rep, st);
      if (*st != rpc_s_ok) return;
    } else if (call_rep->buf_space == 0) {
      // The trailer slot counts: with it the vector may be full already.
      if (call_rep->out_vector.num_elt >= MaxElts(call_rep)) {
        Flush(call_rep, st);
        if (*st != rpc_s_ok) return;
      } else {
        rpc__cn_buffer_add_large(call_rep, st);
        if (*st != rpc_s_ok) return;
      }
      continue;
    }
    unsigned32 room = call_rep->max_xmit_frag - call_rep->frag_bytes;
    unsigned32 piece = call_rep->buf_space;
    if (room < piece) piece = room;
    if (remaining < piece) piece = remaining;
    memcpy(call_rep->write_ptr, src, piece);
    src += piece;
    call_rep->write_ptr += piece;
    remaining -= piece;
    call_rep->buf_space -= piece;
    call_rep->frag_bytes += piece;
    call_rep->out_vector.elt[call_rep->cur_elt].data_len += piece;
  }
}

void rpc__cn_buffer_add_stub_elt(rpc_cn_call_rep_p_t call_rep, rpc_iovector_elt_p_t stub_elt, unsigned32 *st) {
  *st = rpc_s_ok;
  if (call_rep->out_vector.num_elt >= MaxElts(call_rep)) {
    Flush(call_rep, st);
    if (*st != rpc_s_ok) {
      // The call took the element over: it is released, not leaked.
      ReleaseElt(stub_elt);
      return;
    }
  }
  call_rep->out_vector.num_elt++;
  call_rep->cur_elt++;
  call_rep->buf_space = 0;
  rpc_iovector_elt_t piece = *stub_elt;
  call_rep->out_vector.elt[call_rep->cur_elt] = piece;
  for (;;) {
    unsigned32 room = call_rep->max_xmit_frag - call_rep->frag_bytes;
    rpc_iovector_elt_t *elt = &call_rep->out_vector.elt[call_rep->cur_elt];
    if (piece.data_len <= room) {
      if (piece.data_len == 0) {
        ReleaseElt(elt);
        call_rep->out_vector.num_elt--;
        call_rep->cur_elt--;
      } else {
        call_rep->frag_bytes += piece.data_len;
      }
      return;
    }
    elt->data_len = room;
    call_rep->frag_bytes += room;
    rpc__cn_transmit_buffers(call_rep, st);
    if (*st != rpc_s_ok) {
      rpc__cn_buffer_release_data(call_rep);
      rpc__cn_buffer_reset(call_rep);
      return;
    }
    piece.data_addr += room;
    piece.data_len -= room;
    for (unsigned32 i = 1; i < call_rep->cur_elt; i++) ReleaseElt(&call_rep->out_vector.elt[i]);
    rpc__cn_buffer_reset(call_rep);
    SendWholeFrags(call_rep, &piece, st);
    call_rep->out_vector.num_elt++;
    call_rep->cur_elt = 1;
    call_rep->buf_space = 0;
    call_rep->out_vector.elt[1] = piece;
    if (*st != rpc_s_ok) {
      rpc__cn_buffer_release_data(call_rep);
      rpc__cn_buffer_reset(call_rep);
      return;
    }
  }
}

void rpc__cn_transmit_buffers(rpc_cn_call_rep_p_t call_rep, unsigned32 *st) {
  *st = rpc_s_ok;
  unsigned8 *hdr = Header(call_rep);
  PutU16(hdr + RPC_C_CN_OFF_FRAG_LEN, static_cast<unsigned16>(call_rep->frag_bytes));
  bool client = !(call_rep->common.flags & RPC_C_CALL_IS_SERVER);
  if (client && (hdr[RPC_C_CN_OFF_FLAGS] & RPC_C_CN_FLAGS_FIRST_FRAG)) {
    if (call_rep->u.client.pending_cancels == 0) {
      volatile bool caught = false;
      TRY
        dce_pthread_testcancel();
      CATCH(exc_e_cancel)
        caught = true;
      ENDTRY
      if (caught) {
        RPC_DBG_PRINTF(11, 1, ("(rpc__cn_transmit_buffers) setting alert pending bit in request header for cancel "
                               "just detected\n"));
        hdr[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_ALERT_PENDING;
      }
    } else {
      RPC_DBG_PRINTF(11, 1,
                     ("(rpc__cn_transmit_buffers) setting alert pending bit in request header for queued cancel\n"));
      hdr[RPC_C_CN_OFF_FLAGS] |= RPC_C_CN_FLAGS_ALERT_PENDING;
      call_rep->u.client.pending_cancels--;
    }
    RPC_DBG_PRINTF(11, 1, ("(rpc__cn_transmit_buffers) setting flag indicating first frag has been sent\n"));
    call_rep->u.client.client_flags |= RPC_C_CALL_FIRST_FRAG_SENT;
    call_rep->frag_count = 0;
  }
  if (call_rep->sec_context) {
    rpc_cn_fragbuf_p_t tb = call_rep->trailer_buf;
    unsigned16 n = call_rep->out_vector.num_elt;
    call_rep->out_vector.elt[0].data_len -= tb->data_size;
    unsigned32 pad = (4 - ((call_rep->frag_bytes - tb->data_size) % 4)) % 4;
    tb->data_p[RPC_C_CN_OFF_AUTH_PAD_LEN] = static_cast<unsigned8>(pad);
    // Padding is zeros, never stale bytes of a recycled or stub buffer: they
    // go out as an element of their own before the trailer (the gathering
    // keeps a slot free for it).
    static const unsigned8 kZeros[4] = {0, 0, 0, 0};
    unsigned32 total = call_rep->frag_bytes + pad - call_rep->trailer_slack;
    PutU16(hdr + RPC_C_CN_OFF_FRAG_LEN, static_cast<unsigned16>(total));
    rpc_iovector_elt_t trailer = {};
    trailer.data_addr = tb->data_p;
    trailer.data_len = tb->data_size - call_rep->trailer_slack;
    if (pad) {
      rpc_iovector_elt_t &zeros = call_rep->out_vector.elt[n - 1];
      zeros = {};
      zeros.data_addr = const_cast<unsigned8 *>(kZeros);
      zeros.data_len = pad;
      call_rep->out_vector.elt[n] = trailer;
      call_rep->out_vector.num_elt = static_cast<unsigned16>(n + 1);
    } else {
      call_rep->out_vector.elt[n - 1] = trailer;
    }
    rpc__cn_assoc_send_frag(call_rep->assoc, reinterpret_cast<rpc_iovector_p_t>(&call_rep->out_vector),
                            call_rep->sec_context, st);
    call_rep->out_vector.num_elt = n;
    call_rep->out_vector.elt[0].data_len += tb->data_size;
  } else {
    rpc__cn_assoc_send_frag(call_rep->assoc, reinterpret_cast<rpc_iovector_p_t>(&call_rep->out_vector), nullptr, st);
  }
  hdr[RPC_C_CN_OFF_FLAGS] &= static_cast<unsigned8>(~RPC_C_CN_FLAGS_FIRST_FRAG);
  call_rep->frag_count++;
}
