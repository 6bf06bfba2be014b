// The host's side of one lazily bound service, as the binding rules drive
// it: a request while the slot is empty, a call only once the service was
// given, and never a request again after that.
#pragma once

#include <stdint.h>

#include <vector>

#include "standin/standin_host.h"

namespace test_support {

struct ServiceModel {
  standin::Service service;
  uint32_t absentRequests;  // null answers still to come; UINT32_MAX: for ever
  bool bound = false;

  // One use of the service's forwarder: what the host records.
  void Use(uint32_t argument, std::vector<standin::HostEvent>* events) {
    const char* name = standin::ServiceName(service);
    if (!bound) {
      bound = absentRequests == 0;
      if (absentRequests != 0 && absentRequests != UINT32_MAX) --absentRequests;
      events->push_back(standin::Request(name, bound));
    }
    if (bound) events->push_back(standin::Call(name, argument));
  }
};

}  // namespace test_support
