// What the hostile-peer tool's files share: the clock and the run's end,
// the addresses the attacks come from, the counts of what they sent, the
// packets and sockets they play a peer with, and the attacks themselves
// (each a loop that runs until the run ends). The run itself, its normal
// client and the servers it watches are procattack.cpp's, normal.h's and
// server.h's.
#ifndef TESTS_RPC_PROC_ATTACK_ATTACK_H
#define TESTS_RPC_PROC_ATTACK_ATTACK_H

#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rpc/rpcbase.h"
#include "rpc/uuid.h"
#include "tests/rpc/cn/cn_pdu.h"

namespace procattack {

using Clock = std::chrono::steady_clock;
using cntest::Bytes;

double ms_since(Clock::time_point t);

// Set when the attacks are to end.
extern std::atomic<bool> g_stop;
// Sleeps up to ms, less when the run ends.
void nap_ms(int ms);

// ---- Where the attacks come from ----

// The attackers' addresses: `spread` consecutive loopback addresses from
// `first` (127.0.0.2 alone unless asked), never the normal client's
// 127.0.0.1, so that a server which counts what it holds per client host
// tells them apart. Every socket of an attack is bound to one of them,
// the i-th to address i mod spread; past 127.0.0.255 they go on in
// 127.0.1.x (all of 127/8 is this host's).
struct Sources {
  in_addr first{};
  unsigned spread = 1;
  // Sets `first` from its dotted text and the spread; false when the text
  // is no address or the spread leaves first's /8 network.
  bool set(const std::string &dotted, unsigned n);
  // The i-th socket's local address (any port).
  sockaddr_in at(unsigned i) const;
};
extern Sources g_sources;

// ---- What the attacks sent ----

struct Counters {
  std::atomic<unsigned> port0{0}, dg_trickle{0}, cn_trickle{0}, cn_reconnects{0}, way_requests{0}, way_questions{0},
      way_nocalls{0}, alter_contexts{0}, ctx_reconnects{0}, unacked{0}, unacked_answers{0}, unread_asks{0},
      unread_reconnects{0}, unread_kib{0}, way_rate{0}, way_rate_questions{0}, fill{0}, fill_answers{0},
      half_requests{0}, half_fragments{0}, half_questions{0}, idle_binds{0}, idle_bound{0}, idle_refused{0},
      idle_closed{0}, idle_shutdowns{0}, flood{0}, flood_acks{0}, new_activities{0}, way_true{0}, way_true_questions{0},
      way_lies{0}, way_lies_questions{0};
  // Idle connections bound now (not a count of the run).
  std::atomic<int> idle_open{0};
};
extern Counters g_sent;

// ---- Packets ----

// The second word of every activity the tool sends from: each phase of
// attacks its own (and each run of the tool), so that activities numbered
// alike in two phases are two activities to the server.
extern std::atomic<uint16_t> g_activity_tag;

// The stub data of a request fragment as the runtime's client sends them
// over loopback (a packet of 1,464 bytes).
constexpr size_t kFragBody = 1384;

// The test interface's id and its transfer syntax, as the headers carry
// them (little-endian fields, as this host lays a UUID out).
const uuid_t &interface_id();
const uuid_t &ndr_syntax();

// Stub data: an echo request's (n, the array's conformance, then n bytes,
// cut to `sent` bytes); a fill request's (n); a request of `op` with an
// array of n bytes filled from `seed` (echo and digest: n, conformance,
// bytes; xfer the same and then n_out).
Bytes echo_body(unsigned32 n, size_t sent);
Bytes fill_body(unsigned32 n);
Bytes array_body(unsigned32 op, unsigned32 n, unsigned32 n_out, unsigned8 seed);
// The stub data of an xfer (n_out 16) or digest request of `frags`
// fragments of kFragBody exactly: the array fills what the operation's
// other words leave. The array's length and bytes are the stub data from
// offset 8 on.
Bytes frags_body(unsigned32 op, unsigned frags, unsigned8 seed);

// A datagram request of operation `op` of the test interface (or of the
// interface if_id names) from activity `act` (its first word; the rest
// fixed), with the given flags, server boot time (0: unknown to the
// client) and fragment number (its serial number too).
struct DgRequest {
  uint32_t act = 0, seq = 1, boot = 0;
  uint8_t flags = 0;
  uint16_t op = 0, fragnum = 0;
  const uuid_t *if_id = nullptr;  // the test interface when null
};
std::vector<uint8_t> dg_request(const DgRequest &r, const Bytes &body);
// Another packet a client sends on the call (a ping: no body).
std::vector<uint8_t> dg_packet(const DgRequest &r, uint8_t ptype, const Bytes &body);
// An echo request, one fragment.
std::vector<uint8_t> dg_request(uint32_t act, uint32_t seq, uint8_t flags, uint32_t boot, const Bytes &body);
// Fragment i of a request of r whose stub data is `body`, cut in
// fragments of kFragBody: r's flags with the fragment's, the last flagged
// last.
std::vector<uint8_t> dg_fragment(const DgRequest &r, const Bytes &body, unsigned i);

// Fields of a received datagram (little-endian, as the runtime sends).
struct DgSeen {
  uint8_t ptype = 0xFF, flags = 0;
  uint32_t act = 0, seq = 0, body_len = 0;
  uint16_t fragnum = 0;
  const uint8_t *body = nullptr;
  // Reads the header of n bytes; false when it is no datagram header.
  bool read(const uint8_t *p, ssize_t n);
};

// A who-are-you question the server asks (a request of the conversation
// interface), and the answers a client gives: its call's sequence `seq`
// (who_are_you and who_are_you2 as the question's operation asks), or a
// nocall.
bool is_question(const uint8_t *p, ssize_t n);
std::vector<uint8_t> question_answer(const uint8_t *question, uint32_t seq);
std::vector<uint8_t> nocall_answer(const uint8_t *question);
// An answer to a question that lies: the first fragment of an answer in
// two, a true answer followed by 1,300 bytes of noise, a body two bytes
// long, or a fault.
enum class Lie { fragment, huge, short_body, fault };
std::vector<uint8_t> question_lie(const uint8_t *question, uint32_t seq, Lie lie);
// An ack of a call's answer: the client's last word on it.
std::vector<uint8_t> dg_ack(const uint8_t *response);

// ---- Sockets ----

// Raises the process's limit of open files as far as it may go: a run keeps
// a socket for each of its sources and connections, or pipes for each of
// its client processes.
void allow_many_files();

// A non-blocking UDP socket bound to the i-th source address, or to the
// given one.
int udp_socket(unsigned source);
int udp_socket_on(const sockaddr_in &from);
void send_dg(int fd, const sockaddr_in &to, const std::vector<uint8_t> &b);
// Reads and drops what waits on a socket; the number of datagrams.
unsigned drain_dg(int fd);
// The server's boot time, from its answer to a ping for an unknown call
// (a nocall carries it); 0 when it does not answer.
uint32_t server_boot(const sockaddr_in &server);
// A TCP connection from the i-th source address, with a receive buffer of
// rcvbuf bytes unless 0; -1 when none is made.
int tcp_connect(const sockaddr_in &server, unsigned source, int rcvbuf = 0);
// The same without waiting: a non-blocking socket whose connect may still
// be in progress (writable once made); -1 when it failed at once.
int tcp_connect_begin(const sockaddr_in &server, const sockaddr_in &from);
bool send_all(int fd, const Bytes &b);
// Reads and drops what waits on a connection; false when the server
// closed it.
bool drain_tcp(int fd);

// ---- The attacks: each runs until g_stop ----

void attack_port0(int raw, const sockaddr_in &server, unsigned count, unsigned seconds);
struct Trickle {
  unsigned count = 0, bytes = 400, every_s = 20;
  bool onward = false;
};
void attack_dg_trickle(const sockaddr_in &server, const Trickle &t);
void attack_cn_trickle(const sockaddr_in &server, unsigned count, unsigned every_s);
void attack_way(const sockaddr_in &server, unsigned count, bool nocall, unsigned32 act_base);
void attack_ctx_flood(const sockaddr_in &server, unsigned source);
void attack_unacked(const sockaddr_in &server, unsigned count);
void attack_cn_unread(const sockaddr_in &server, unsigned count, bool never, unsigned never_rcvbuf);
void attack_way_rate(const sockaddr_in &server, unsigned per_second);
void attack_dg_fill(const sockaddr_in &server, unsigned count, unsigned bytes, unsigned every_s);
void attack_dg_half(const sockaddr_in &server, unsigned count);
void attack_cn_idle(const sockaddr_in &server, unsigned count);
// A raw socket that writes its own IP headers, or -1 (not root, no
// CAP_NET_RAW): the floods below send through it from any source.
int raw_ip_socket();
void attack_dg_flood(int raw, const sockaddr_in &server, unsigned per_second, unsigned bytes, bool ack);
void attack_new_activities(int raw, const sockaddr_in &server, unsigned per_second, bool ack);
void attack_way_answered(const sockaddr_in &server, unsigned per_second, bool lies);

// ---- Probes of a server's answers ----

// What the requests for an operation or an interface the server does not
// have met: rejected at once, asked who the client is first, or neither.
struct UnknownCounts {
  unsigned sent = 0, rejected = 0, asked = 0, unanswered = 0;
  unsigned32 wrong_status = 0;  // a reject's status other than the one expected
};
struct UnknownFigures {
  std::atomic<unsigned> sent{0}, rejected{0}, asked{0}, unanswered{0};
  std::atomic<unsigned32> wrong_status{0};
  UnknownCounts take() const { return {sent, rejected, asked, unanswered, wrong_status}; }
};
// Every five seconds, a non-idempotent one-packet request from a new
// activity for an operation the test interface does not have, then one
// for an interface the server does not offer; each sent again every
// second for five seconds until a reject comes, a question answered as a
// client would. They come from the normal client's host: a server may
// hold back an attacking host's new calls, these among them.
void probe_unknown(const sockaddr_in &server, UnknownFigures *f);

// A slow but honest client of a server whose call threads are all busy:
// `threads` nap calls of wait_s seconds through the runtime on `binding`
// hold them (naps_running() says how many the server has begun), then a
// non-idempotent xfer and an idempotent digest request of `frags`
// fragments each, from new activities, wait for a thread and go one
// fragment every 0.5 s once their call runs, answering the server's
// questions, sending again what it does not acknowledge (and the whole
// request when it has given the call up) and acknowledging the answer.
// Prints what each met; true when each was answered right and run once.
bool slow_client(const std::string &binding, const sockaddr_in &server, unsigned threads, unsigned wait_s,
                 unsigned frags, const std::function<unsigned()> &naps_running);

}  // namespace procattack

#endif
