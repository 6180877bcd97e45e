#include "host/registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/message_handler.h"
#include "host/plugin_entry.h"
#include "tests/host/host_fakes.h"

namespace mb {
namespace {

struct PlayerInbox {
  int calls = 0;
  uint32_t code = 0;
  void* cookie = nullptr;
  std::vector<uint8_t> bytes;
  int32_t answer = 0;
};

int32_t MB_PLAYER_CALL playerProc(void* cookie, uint32_t code, void* message) {
  auto* inbox = static_cast<PlayerInbox*>(cookie);
  ++inbox->calls;
  inbox->code = code;
  inbox->cookie = cookie;
  const auto* bytes = static_cast<const uint8_t*>(message);
  inbox->bytes.assign(bytes, bytes + sizeof(VisualPluginRegistration));
  return inbox->answer;
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The message as the player must receive it, written from the field table, not from the code.
std::vector<uint8_t> expectedRegistration(const std::string& name) {
  std::vector<uint8_t> bytes(124, 0);
  put32(bytes, 0, 10);
  put32(bytes, 4, 5);
  put32(bytes, 8, 124);
  bytes[12] = static_cast<uint8_t>(name.size());
  std::memcpy(&bytes[13], name.data(), name.size());
  put32(bytes, 76, 0x28);
  put32(bytes, 80, 0x3F3F3F3F);
  bytes[84] = 3;
  put32(bytes, 88, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&visualPluginHandler)));
  put32(bytes, 96, 0xFFFFFFFF);
  put32(bytes, 104, 2);
  put16(bytes, 108, 64);
  put16(bytes, 110, 64);
  put16(bytes, 112, 0x7FFF);
  put16(bytes, 114, 0x7FFF);
  return bytes;
}

TEST(Registration, MessageBytesForEveryEdition) {
  const struct {
    int32_t edition;
    const char* name;
    size_t length;
  } kEditions[] = {
      {0, "Mirabelune Visualizer - welkan -", 32}, {1, "Mirabelune Visualizer - quorim -", 32},
      {2, "Mirabelune Visualizer - zavino -", 32}, {3, "Mirabelune Visualizer - dumeri -", 32},
      {4, "Mirabelune Visualizer - prael -", 31},  {5, "Mirabelune Visualizer - taselo -", 32},
      {6, "Mirabelune Visualizer - brelty -", 32}, {7, "Mirabelune Visualizer - novik -", 31},
  };
  for (const auto& e : kEditions) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(std::strlen(e.name), e.length);
    {
      test::FakeEngine engine;
      PlayerInbox inbox;
      PlayerInitRecord record = {1, 0, &inbox, playerProc};
      EXPECT_EQ(pluginMain(msg::kInit, &record, e.edition), 0);
      ASSERT_EQ(inbox.calls, 1);
      EXPECT_EQ(inbox.code, 0x72766973u);  // 'rvis'
      EXPECT_EQ(inbox.cookie, &inbox);
      EXPECT_EQ(inbox.bytes, expectedRegistration(e.name));
      EXPECT_EQ(engine.names(), (std::vector<std::string>{"sizePool", "command"}));
      EXPECT_EQ(engine.calls[1].a, 6);
      EXPECT_EQ(engine.calls[1].context, nullptr);
    }
    // The real engine names the edition the same way.
    PlayerInbox inbox;
    PlayerInitRecord record = {1, 0, &inbox, playerProc};
    EXPECT_EQ(pluginMain(msg::kInit, &record, e.edition), 0);
    EXPECT_EQ(inbox.bytes, expectedRegistration(e.name));
  }
}

TEST(Registration, EntryPointAnswers) {
  test::FakeEngine engine;
  PlayerInbox inbox;
  PlayerInitRecord record = {1, 0, &inbox, playerProc};

  inbox.answer = -50;  // a refusal is passed back unchanged, not retried
  EXPECT_EQ(pluginMain(msg::kInit, &record, 2), -50);
  EXPECT_EQ(inbox.calls, 1);

  EXPECT_EQ(pluginMain(msg::kCleanup, nullptr, 2), 0);
  EXPECT_EQ(engine.count("cleanup"), 1);

  engine.calls.clear();
  for (uint32_t code : {msg::kShow, msg::kIdle, fourCharCode("abcd"), 0u}) {
    EXPECT_EQ(pluginMain(code, &record, 2), -4);
  }
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_EQ(inbox.calls, 1);

  // A record without the player's procedure cannot register.
  PlayerInitRecord noProc = {1, 0, &inbox, nullptr};
  EXPECT_EQ(pluginMain(msg::kInit, &noProc, 2), -4);
  EXPECT_EQ(pluginMain(msg::kInit, nullptr, 2), -4);
}

TEST(Registration, LongNameIsCutToTheField) {
  const std::string longName(80, 'x');
  VisualPluginRegistration message;
  buildRegistration(message, longName.c_str(), 3, 0, visualPluginHandler);
  EXPECT_EQ(message.name[0], 63);
  EXPECT_EQ(message.name[63], 'x');
  EXPECT_EQ(message.options, 0x28u);  // the field after the name is intact

  buildRegistration(message, nullptr, 3, 0, visualPluginHandler);
  EXPECT_EQ(message.name[0], 0);
}

TEST(Registration, SendPlayerMessageWithoutMessageUsesItsOwn) {
  PlayerInbox inbox;
  EXPECT_EQ(sendPlayerMessage(&inbox, playerProc, fourCharCode("abcd"), 7, 9, nullptr), 0);
  std::vector<uint8_t> expected(124, 0);
  put32(expected, 0, 7);
  put32(expected, 4, 9);
  put32(expected, 8, 124);
  EXPECT_EQ(inbox.bytes, expected);
}

}  // namespace
}  // namespace mb
