/*
 * Checks how a file name becomes a C array name, and which texts count as identifiers or as names
 * already taken. Both tests are tables; a new rule needs a row on each side of its boundary.
 */
#include "core/header/c_identifier.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(IdentifierFromFileName, KeepsLettersAndDigitsLowerCased) {
    // Folder and extension go, runs of other characters become one underscore, and underscores at
    // the ends are dropped: "Door--Open!!" gives door_open. A leading digit gets an underscore, a
    // name with nothing left becomes "sound", and a taken name gets "_sound", judged after
    // lower-casing, as "New" shows.
    const struct {
        std::filesystem::path file;
        const char* name;
    } cases[] = {
        {"beep.wav", "beep"},
        {"Low Battery-2.wav", "low_battery_2"},
        {"8bit.wav", "_8bit"},
        {"sounds/Door--Open!!.WAV", "door_open"},
        {"take.2.final.wav", "take_2_final"},
        {u8"Gru\u00df \u97f3.wav", "gru"},
        {"-x-.wav", "x"},
        {"_X.wav", "x"},
        {u8"\u00e9.wav", "sound"},
        {"noextension", "noextension"},
        {"short.wav", "short_sound"},
        {"New.wav", "new_sound"},
        {"main.wav", "main_sound"},
        {"uint8_t.wav", "uint8_t_sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(IdentifierFromFileName(c.file), c.name);
    }
}

TEST(CIdentifier, IdentifiersAndReservedNames) {
    // The two answers are independent: "int" is an identifier and also reserved. After a leading
    // underscore a digit is free, a letter is not.
    const struct {
        const char* text;
        bool identifier;
        bool reserved;
    } cases[] = {
        {"beep", true, false},    {"_8bit", true, false},    {"Beep_2", true, false},   {"2beep", false, false},
        {"be-ep", false, false},  {"", false, false},         {"int", true, true},       {"new", true, true},
        {"_Bool", true, true},    {"char8_t", true, true},   {"and_eq", true, true},    {"interrupt", true, false},
        {"main", true, true},     {"uint8_t", true, true},   {"uintptr_t", true, true}, {"__x", true, true},
        {"_x", true, true},       {"uint8", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsCIdentifier(c.text), c.identifier);
        EXPECT_EQ(IsReservedName(c.text), c.reserved);
    }
}

}  // namespace
}  // namespace quendrel
