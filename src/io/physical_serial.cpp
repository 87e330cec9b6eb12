/*
 * Carries the program's SCON and SBUF accesses to a UartDevice. Each access asks usable() first
 * and checkFailure() afterwards, so a device that fails during a call is reported at once and from
 * then on left alone.
 */
#include "io/physical_serial.h"

#include "cpu/sfr_addresses.h"

namespace tarno {

void PhysicalSerial::connect(UartDevice* device) {
    device_ = device;
    reported_ = false;
}

bool PhysicalSerial::usable() { return device_ != nullptr && !device_->failed(); }

void PhysicalSerial::checkFailure() {
    if (device_ != nullptr && device_->failed() && !reported_) {
        reported_ = true;
        if (failed) failed(device_->failure());
    }
}

uint8_t PhysicalSerial::readScon(SfrFile& sfr) {
    uint8_t& scon = sfr.at(sfr::SCON);
    if (usable()) {
        // status() gives nothing once the device has failed; RI and TI then stay as the program
        // left them.
        if (const auto status = device_->status()) {
            if (status->dataReady) scon |= sfr::RI;
            if (status->transmitterEmpty) scon |= sfr::TI;
        }
        checkFailure();
    }
    return scon;
}

uint8_t PhysicalSerial::readSbuf() {
    if (usable()) {
        if (const auto byte = device_->takeByte()) {
            lastReceived_ = *byte;
            ++received_;
        }
        checkFailure();
    }
    return lastReceived_;
}

void PhysicalSerial::writeSbuf(uint8_t byte) {
    if (usable()) {
        device_->putByte(byte);
        checkFailure();
    }
}

}  // namespace tarno
