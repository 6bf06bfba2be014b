// textsearch's code linked into the test, started on the stand-in host, with
// the work-buffer allocator that counts and can be made to fail.
#pragma once

#include <gtest/gtest.h>

#include "testing/linked_textsearch.h"
#include "textsearch/char_search.h"

class InProcessTextsearchTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::StartLinkedTextsearch(); }
  void TearDown() override { work_buffers::ResetCounts(); }
};
