#include <string>

#include "gtest/gtest.h"
#include "keyboard/decoder/touch.pb.h"
#include "tech/file/wire_hex_testing.h"

namespace keyboard {
namespace decoder {
namespace {

using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

TEST(TouchPointTest, DefaultsAreMinusOneAndWriteNothing) {
  TouchPoint point;
  EXPECT_EQ(point.code_point(), -1);
  EXPECT_EQ(point.int_14(), -1);
  EXPECT_EQ(point.action(), TouchPoint::ACTION_DOWN);
  EXPECT_EQ(SerializedHex(point), "");

  point.set_code_point(-1);
  EXPECT_EQ(SerializedHex(point), std::string("30 ") + kMinusOneVarintHex);
  point.set_code_point(97);
  point.set_int_14(-1);
  point.Clear();
  EXPECT_FALSE(point.has_code_point());
  EXPECT_EQ(point.code_point(), -1);
  EXPECT_EQ(point.int_14(), -1);
}

TEST(TouchPointTest, ActionOutsideTheEnumerationStaysUnknown) {
  TouchPoint point;
  ASSERT_TRUE(ParseHex("08 07 1D 00 00 80 3F", &point));
  EXPECT_FALSE(point.has_action());
  EXPECT_EQ(point.x(), 1.0f);
  EXPECT_EQ(SerializedHex(point), "1D 00 00 80 3F 08 07");

  ASSERT_TRUE(ParseHex("08 05", &point));
  EXPECT_EQ(point.action(), TouchPoint::ACTION_POINTER_UP);
}

TEST(TouchPointTest, FieldsHaveTheirTags) {
  struct TagCase {
    const char* field;
    void (*set)(TouchPoint*);
    const char* hex;
  };
  const TagCase kCases[] = {
      {"action", [](TouchPoint* p) { p->set_action(TouchPoint::ACTION_UP); },
       "08 01"},
      {"int_2", [](TouchPoint* p) { p->set_int_2(1); }, "10 01"},
      {"y", [](TouchPoint* p) { p->set_y(1.0f); }, "25 00 00 80 3F"},
      {"int_5", [](TouchPoint* p) { p->set_int_5(1); }, "28 01"},
      {"text_7", [](TouchPoint* p) { p->set_text_7("a"); }, "3A 01 61"},
      {"flag_8", [](TouchPoint* p) { p->set_flag_8(true); }, "40 01"},
      {"int_9", [](TouchPoint* p) { p->set_int_9(1); }, "48 01"},
      {"flag_10", [](TouchPoint* p) { p->set_flag_10(true); }, "50 01"},
      {"flag_11", [](TouchPoint* p) { p->set_flag_11(true); }, "58 01"},
      {"int64_12", [](TouchPoint* p) { p->set_int64_12(1); }, "60 01"},
      {"int64_13", [](TouchPoint* p) { p->set_int64_13(1); }, "68 01"},
      {"int_14", [](TouchPoint* p) { p->set_int_14(1); }, "70 01"},
      {"float_15", [](TouchPoint* p) { p->set_float_15(1.0f); },
       "7D 00 00 80 3F"},
      {"float_16", [](TouchPoint* p) { p->set_float_16(1.0f); },
       "85 01 00 00 80 3F"},
      {"flag_17", [](TouchPoint* p) { p->set_flag_17(true); }, "88 01 01"},
      {"key_correction_data",
       [](TouchPoint* p) { p->mutable_key_correction_data(); }, "A2 01 00"},
      {"raw_motion_events",
       [](TouchPoint* p) {
         p->add_raw_motion_events()->set_int_5(1);
         p->add_raw_motion_events();
       },
       "AA 01 02 28 01 AA 01 00"},
      {"flag_22", [](TouchPoint* p) { p->set_flag_22(true); }, "B0 01 01"},
  };
  for (const TagCase& c : kCases) {
    TouchPoint point;
    c.set(&point);
    EXPECT_EQ(SerializedHex(point), c.hex) << c.field;
    TouchPoint parsed;
    EXPECT_TRUE(ParseHex(c.hex, &parsed)) << c.field;
    EXPECT_EQ(SerializedHex(parsed), c.hex) << c.field;
  }
}

TEST(TouchPointTest, EnumerationFunctions) {
  for (int value = -2; value <= 9; ++value) {
    const bool mask_bit =
        value == 0 || value == 1 || value == 2 || value == 4 || value == 8;
    EXPECT_EQ(TouchPoint_MetaKeyStateMaskBit_IsValid(value), mask_bit)
        << value;
    EXPECT_EQ(TouchPoint_Action_IsValid(value), value >= 0 && value <= 5)
        << value;
    EXPECT_EQ(TouchPoint_CodePoint_IsValid(value), value == -1 || value == 0)
        << value;
  }
  EXPECT_EQ(TouchPoint_Action_Name(6), "");
  EXPECT_EQ(TouchPoint_Action_Name(3), "ACTION_HISTORICAL_MOVE");
  EXPECT_EQ(TouchPoint_CodePoint_Name(-1), "INVALID_CODEPOINT");
  EXPECT_EQ(TouchPoint_MetaKeyStateMaskBit_Name(8), "STATE_MANUAL_SHIFT");
  EXPECT_EQ(TouchPoint_MetaKeyStateMaskBit_Name(3), "");

  TouchPoint_Action action = TouchPoint::ACTION_MOVE;
  EXPECT_TRUE(TouchPoint_Action_Parse("ACTION_UP", &action));
  EXPECT_EQ(action, TouchPoint::ACTION_UP);
  EXPECT_FALSE(TouchPoint_Action_Parse("action_up", &action));
  EXPECT_EQ(action, TouchPoint::ACTION_UP);
}

TEST(TouchDataTest, ListsAndCorrectionScores) {
  TouchDataList list;
  list.set_text_1("w");
  TouchData* data = list.add_touch_data();
  data->add_touch_points()->set_x(1.0f);
  data->set_flag_2(true);
  list.add_touch_data();
  EXPECT_EQ(SerializedHex(list),
            "0A 01 77 12 09 0A 05 1D 00 00 80 3F 10 01 12 00");

  KeyCorrectionData correction;
  correction.mutable_best_lm_candidate_score()->set_float_3(1.0f);
  correction.mutable_tap_score();
  correction.mutable_raw_tap_score()->set_float_2(1.0f);
  correction.set_int_4(-1);
  correction.set_float_5(1.0f);
  EXPECT_EQ(SerializedHex(correction),
            "0A 00 12 05 15 00 00 80 3F 1A 05 1D 00 00 80 3F 20 " +
                std::string(kMinusOneVarintHex) + " 2D 00 00 80 3F");

  RawMotionEvent event;
  event.set_float_1(1.0f);
  event.set_float_4(1.0f);
  event.set_int_5(-1);
  EXPECT_EQ(SerializedHex(event), "0D 00 00 80 3F 25 00 00 80 3F 28 " +
                                      std::string(kMinusOneVarintHex));
}

}  // namespace
}  // namespace decoder
}  // namespace keyboard
