// The voice driver for the tests ("mervolt.drv"): records every call of
// RECO_manage, copying the vocabulary path of a loading call.
#include "tests/plugins/helpfakes.h"

#define PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

namespace {
std::vector<VoiceCall> g_log;
}

PLUGIN_ENTRY intptr_t RECO_manage(uintptr_t operation, uintptr_t reserved, uintptr_t function, uintptr_t object,
                                  uintptr_t data) {
  VoiceCall call{{operation, reserved, function, object, data}, ""};
  if (operation == 2 && data != 0) call.vocabulary = reinterpret_cast<const char *>(data);
  g_log.push_back(call);
  return 0;
}

PLUGIN_ENTRY std::vector<VoiceCall> *voice_log() { return &g_log; }
