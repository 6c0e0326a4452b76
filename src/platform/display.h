// The display and keyboard backends. A run served to HDR-SIFT.COM shows on
// TPK's DOS screen (bridge.h). Otherwise the program runs headless when
// HDRSIFT_KEYS is set (the key script drives it and screens go to the
// HDRSIFT_SCREENS transcript), and in the user's terminal when it is not.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class KeyWait { Key, Wait };

// Chooses and starts the backend; must come before any other call here.
// False when there is no display to start (no terminal, a key script that
// cannot be read), with the line that says so in `problem`; the driver then
// writes it and ends.
[[nodiscard]] bool DisplayStart(std::string& problem);
// The batch run's backend: nothing is shown and no terminal is touched.
void DisplayStartBatch();
bool Headless();
bool Batch();

// Cell memory, cursor or palette changed; the terminal shows it soon.
void DisplayChanged();
// The program starts to wait for a key: the terminal shows the screen, the
// headless backend writes it to the transcript (and, when the key script is
// used up, ends the program through the function SetKeyScriptEnd gave).
void DisplayKeyWait(KeyWait kind);
// The end of a program whose key script is used up, in the middle of a key
// wait; it must not return.
void SetKeyScriptEnd(void (*end)());
// The last screen of the run, before the user's screen is put back.
void DisplayFinalScreen();
// Gives the user's terminal back; safe to call more than once.
void DisplayClose();

// DOS function 07h: the next byte of the key stream, waiting for it.
uint8_t KeyboardReadByte();
// DOS function 0Bh: a byte is waiting.
bool KeyboardReady();
// BIOS function 12h: shift states (bit 0 right Shift) and extended states.
void KeyboardShiftStates(uint8_t& shift, uint8_t& extended);
// The last byte from the keyboard controller (port 60h).
uint8_t KeyboardPort60();
// BIOS function 05h: a keystroke left for the program that runs next.
void KeyboardPushKeystroke(uint8_t character, uint8_t scan);

// BIOS function 86h.
void MicroWait(uint32_t microseconds);
// The PC speaker's tone: the terminal bell.
void SpeakerBeep(uint32_t frequencyHz, uint32_t milliseconds);

}  // namespace platform
