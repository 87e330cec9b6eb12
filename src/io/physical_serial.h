#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "cpu/state.h"
#include "io/uart_device.h"

namespace tarno {

// Physical serial mode: SBUF and SCON's RI and TI on a PC serial device.
// Each SCON read takes one look at the line status, each SBUF read takes one
// byte and each SBUF write sends one, as the program's own polling of RI and
// TI paces it.
class PhysicalSerial {
public:
    // The device the port is connected to from now on; null or failed:
    // nothing arrives and nothing goes out.
    void connect(UartDevice* device);
    UartDevice* device() const { return device_; }
    // Told once, with the device's "name: reason", when the device fails.
    std::function<void(const std::string&)> failed;

    // RI when a byte is waiting, TI when the transmitter is empty; neither is
    // ever cleared here.
    uint8_t readScon(SfrFile& sfr);
    // The waiting byte, or the last one received when none is waiting (a
    // UART's receiver buffer keeps its byte). SBUF in the SFR file stays.
    uint8_t readSbuf();
    // Sends at once, without waiting for the transmitter.
    void writeSbuf(uint8_t byte);
    // Bytes taken from the device so far.
    uint64_t received() const { return received_; }

private:
    bool usable();
    void checkFailure();

    UartDevice* device_ = nullptr;
    uint8_t lastReceived_ = 0x00;
    uint64_t received_ = 0;
    bool reported_ = false;
};

}  // namespace tarno
