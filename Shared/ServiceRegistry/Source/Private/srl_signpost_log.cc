#include "Shared/ServiceRegistry/Source/Private/srl_signpost_log.h"

const VANTRx_SRLSignpostLogObject& VANTRx_SRLSignpostLog() {
  static const VANTRx_SRLSignpostLogObject log{"com.quillon.srl", "SRL-signpost"};
  return log;
}
