// The host binding as the host sees it: start-up order, lazy binding, and the
// records it hands over.
#include <string.h>

#include "standin/standin_host.h"

#include <gtest/gtest.h>

namespace {
using standin::Call;
using standin::HostEvent;
using standin::Request;
using standin::Service;

// In registration order, since the tests compare by index; spacing and letter case must match the
// plugin's strings exactly.
const char* const kTextsearchDeclarations[] = {
    "xsr_InStrCheckType( Type as Integer )",
    "xsr_InStr(Source as String, find as String) as Integer",
    "xsr_StartInStr(Start as Integer, Source as string, find as String) as Integer",
    "xsr_InStrB(Source as String, find as String) as Integer",
    "xsr_StartInStrB(Start as Integer, Source as string, find as String) as Integer",
};
constexpr size_t kTextsearchMethods = sizeof kTextsearchDeclarations / sizeof kTextsearchDeclarations[0];

std::string Show(const std::vector<HostEvent>& events) {
  std::string shown;
  for (const HostEvent& event : events) shown += "  " + standin::Describe(event) + "\n";
  return shown;
}

// The plugin's record of every registration, from the host's record.
std::vector<const MethodDefinition*> RegisteredRecords() {
  // Each call's argument is the address of a record inside the plugin, so the pointers hold only
  // while the plugin stays loaded. Requests for the same service name are passed over by their
  // kind.
  std::vector<const MethodDefinition*> records;
  for (const HostEvent& event : standin::HostRecord())
    if (event.kind == HostEvent::kCall && event.name == "PluginRegisterMethod")
      records.push_back(reinterpret_cast<const MethodDefinition*>(uintptr_t(event.argument)));
  return records;
}

class BindingTest : public ::testing::Test {
 protected:
  // Undoes what an earlier test made absent and empties the record, so each test sees only its own
  // events.
  void SetUp() override { standin::ResetHost(); }
  // A fresh copy, loaded without resetting the host, so that the services a
  // test made absent stay absent.
  void Load() {
    std::string error;
    loaded_ = standin::LoadPlugin(TEXTSEARCH_PLUGIN, true, &error);
    ASSERT_TRUE(loaded_) << error;
  }
  std::unique_ptr<standin::Plugin> loaded_;
};

TEST_F(BindingTest, HostWithEveryServiceSeesVersionThenRecordsInOrder) {
  Load();
  // Each service is asked for once, however often it is used: with five records the whole start-up
  // is 3 + 5 = 8 events.
  std::vector<HostEvent> expected = {Request("RegisterPluginVersion", true), Call("RegisterPluginVersion", 5),
                                     Request("PluginRegisterMethod", true)};
  std::vector<const MethodDefinition*> records = RegisteredRecords();
  // Stops the test on a wrong count, before the loop below indexes kTextsearchDeclarations by
  // record.
  ASSERT_EQ(records.size(), kTextsearchMethods);
  // The expected calls reuse the recorded addresses, so the comparison pins the order and the
  // absence of other events; the records' contents are checked below.
  for (const MethodDefinition* record : records) expected.push_back(Call("PluginRegisterMethod", standin::Word(record)));
  EXPECT_EQ(standin::HostRecord(), expected) << Show(standin::HostRecord());

  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_STREQ(records[i]->declaration, kTextsearchDeclarations[i]);
    EXPECT_EQ(records[i]->reserved, 0u);
    EXPECT_NE(records[i]->function, nullptr);
  }
}

TEST_F(BindingTest, ResolverAnsweringNullIsAskedOncePerRecordAndNothingIsCalled) {
  for (int service = 0; service < standin::kServiceCount; ++service) standin::MakeServiceAbsent(Service(service));
  Load();
  std::vector<HostEvent> expected = {Request("RegisterPluginVersion", false)};
  // A null answer leaves the slot empty, so each of the five records asks again: six requests in
  // all, and no call.
  for (size_t i = 0; i < kTextsearchMethods; ++i) expected.push_back(Request("PluginRegisterMethod", false));
  EXPECT_EQ(standin::HostRecord(), expected) << Show(standin::HostRecord());
  EXPECT_TRUE(loaded_->methods.empty());
  EXPECT_FALSE(loaded_->declaredVersion);
}

TEST_F(BindingTest, NullAnswerIsNotKeptAndTheNextUseAsksAgain) {
  // Only the first request is answered with null; the next one finds the service.
  standin::MakeServiceAbsent(Service::PluginRegisterMethod, 1);
  Load();
  const std::vector<HostEvent>& record = standin::HostRecord();
  // Guards the indexing below; entries 0 and 1 are the version's request and call.
  ASSERT_GE(record.size(), 5u) << Show(record);
  EXPECT_EQ(record[2], Request("PluginRegisterMethod", false));
  EXPECT_EQ(record[3], Request("PluginRegisterMethod", true));
  // The first record went unregistered; every later one was, through the one slot.
  EXPECT_EQ(RegisteredRecords().size(), kTextsearchMethods - 1);
  // Two version events, two requests and four calls make 8, the same total as 3 + 5: the lost call
  // is replaced by the extra request.
  EXPECT_EQ(record.size(), 3 + kTextsearchMethods) << Show(record);
}

TEST_F(BindingTest, MissingVersionServiceStillRegistersEveryMethod) {
  standin::MakeServiceAbsent(Service::RegisterPluginVersion);
  Load();
  // Only the request is looked at here; that registration goes on without a version is shown by
  // the method count.
  EXPECT_EQ(standin::HostRecord().front(), Request("RegisterPluginVersion", false));
  EXPECT_EQ(loaded_->methods.size(), kTextsearchMethods);
}

TEST_F(BindingTest, RecordsStayInPlaceAndUnchangedAfterCalls) {
  Load();
  std::vector<const MethodDefinition*> records = RegisteredRecords();
  // Copies by value, so that a later change to the plugin's own records shows as a difference.
  std::vector<MethodDefinition> before;
  for (const MethodDefinition* record : records) before.push_back(*record);
  standin::GuardedString source("abcabc"), find("bc");
  for (const standin::RegisteredMethod& method : loaded_->methods) {
    std::vector<uint32_t> arguments;
    // Integers get 1, which is a valid Start and, for xsr_InStrCheckType, the one-shot mode;
    // strings get a real host string, so the searches run past their nil checks.
    for (standin::ValueType type : method.signature.parameters)
      arguments.push_back(type == standin::ValueType::kInteger ? 1 : standin::Word(find.get()));
    standin::CallMethod(method, arguments);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    // The bytes show a changed pointer or field; the string compare below also shows text
    // rewritten behind an unchanged declaration pointer.
    EXPECT_EQ(memcmp(records[i], &before[i], sizeof(MethodDefinition)), 0);
    EXPECT_STREQ(records[i]->declaration, kTextsearchDeclarations[i]);
  }
}

TEST_F(BindingTest, SecondEntryCallRegistersAgainThroughTheFilledSlot) {
  Load();
  // Drops the first start's events, so RegisteredRecords below returns only what the second entry
  // registers.
  standin::ClearHostRecord();
  // The host calls REALPluginMain once; a second call is not guarded against:
  // the version is declared again and every record registered again, and the
  // filled slot is not asked for again.
  std::string error;
  // Opens the file already loaded instead of a fresh copy. loaded_ still holds it, so the second
  // entry runs with the slot that the first one filled.
  std::unique_ptr<standin::Plugin> again = standin::LoadPlugin(loaded_->file, false, &error);
  ASSERT_TRUE(again) << error;
  // The version service is asked for on each entry, while no request for PluginRegisterMethod is
  // expected: its calls follow directly.
  std::vector<HostEvent> expected = {Request("RegisterPluginVersion", true), Call("RegisterPluginVersion", 5)};
  for (const MethodDefinition* record : RegisteredRecords())
    expected.push_back(Call("PluginRegisterMethod", standin::Word(record)));
  EXPECT_EQ(standin::HostRecord(), expected) << Show(standin::HostRecord());
}

}  // namespace
