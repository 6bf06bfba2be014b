// textsearch's code linked into the test, started on the stand-in host, with
// the work-buffer allocator that counts and can be made to fail.
#pragma once

#include <gtest/gtest.h>

#include "standin/standin_host.h"
#include "tests/injectable_work_buffers.h"
#include "textsearch/char_search.h"

class InProcessTextsearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetHost();
    REALPluginMain(standin::HostResolver());
    g_matchMode = 0;
    work_buffers::ResetCounts();
  }
  void TearDown() override { work_buffers::ResetCounts(); }
};
