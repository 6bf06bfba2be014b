// textsearch's methods in the order the host is given them, each with its
// declaration in the host's syntax, written once: TEXTSEARCH_METHODS(RECORD)
// expands to RECORD(function, declaration) for each, the function named as
// the method. A table made with METHOD_RECORD takes the functions of that
// name where it stands, so the implementations the plugin is tested against
// register this order and these declarations over functions of their own.
#pragma once

#include "host/plugin_host.h"

#define TEXTSEARCH_METHODS(RECORD)                                                              \
  RECORD(xsr_InStrCheckType, "xsr_InStrCheckType( Type as Integer )")                         \
  RECORD(xsr_InStr, "xsr_InStr(Source as String, find as String) as Integer")                  \
  RECORD(xsr_StartInStr, "xsr_StartInStr(Start as Integer, Source as string, find as String) as Integer") \
  RECORD(xsr_InStrB, "xsr_InStrB(Source as String, find as String) as Integer")                \
  RECORD(xsr_StartInStrB, "xsr_StartInStrB(Start as Integer, Source as string, find as String) as Integer")

// One MethodDefinition: the function, 0, the declaration.
#define METHOD_RECORD(function, declaration) {reinterpret_cast<HostMethod>(function), 0, declaration},
