#pragma once
#include <cstdint>

namespace tarno::sfr {

// Direct addresses of the special-function registers the core itself knows.
inline constexpr uint8_t P0 = 0x80;
inline constexpr uint8_t SP = 0x81;
inline constexpr uint8_t DPL = 0x82;
inline constexpr uint8_t DPH = 0x83;
inline constexpr uint8_t PCON = 0x87;
inline constexpr uint8_t TCON = 0x88;
inline constexpr uint8_t TMOD = 0x89;
inline constexpr uint8_t TL0 = 0x8A;
inline constexpr uint8_t TL1 = 0x8B;
inline constexpr uint8_t TH0 = 0x8C;
inline constexpr uint8_t TH1 = 0x8D;
inline constexpr uint8_t P1 = 0x90;
inline constexpr uint8_t SCON = 0x98;
inline constexpr uint8_t SBUF = 0x99;
inline constexpr uint8_t P2 = 0xA0;
inline constexpr uint8_t IE = 0xA8;
inline constexpr uint8_t P3 = 0xB0;
inline constexpr uint8_t IP = 0xB8;
inline constexpr uint8_t T2CON = 0xC8;
inline constexpr uint8_t RCAP2L = 0xCA;
inline constexpr uint8_t RCAP2H = 0xCB;
inline constexpr uint8_t TL2 = 0xCC;
inline constexpr uint8_t TH2 = 0xCD;
inline constexpr uint8_t PSW = 0xD0;
inline constexpr uint8_t ACC = 0xE0;
inline constexpr uint8_t B = 0xF0;

// SCON bits.
inline constexpr uint8_t RI = 0x01;
inline constexpr uint8_t TI = 0x02;
inline constexpr uint8_t SM1 = 0x40;  // modes 1 and 3: the rate from a timer's overflows

// The run bits of the timers (TCON, T2CON), Timer 2 as the serial port's
// clock (T2CON), and IE's master enable above the sources' own six.
inline constexpr uint8_t TR0 = 0x10;
inline constexpr uint8_t TR1 = 0x40;
inline constexpr uint8_t TR2 = 0x04;
inline constexpr uint8_t TCLK = 0x10;
inline constexpr uint8_t RCLK = 0x20;
inline constexpr uint8_t EA = 0x80;
inline constexpr uint8_t interruptSources = 0x3F;

}  // namespace tarno::sfr
