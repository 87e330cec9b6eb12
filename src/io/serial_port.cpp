/*
 * Serves SCON and SBUF from the PC device when physicalSerial is on, otherwise from the SFR file
 * and the callbacks. In simulated mode a SCON read fetches the next byte through takeInput and
 * serialReceive puts it in SBUF, where readSbuf finds it.
 */
#include "io/serial_port.h"

#include "cpu/sfr_addresses.h"

namespace tarno {

uint8_t SerialPort::readScon(SfrFile& sfr) {
    uint8_t& scon = sfr.at(sfr::SCON);
    if (physicalSerial) {
        physical.readScon(sfr);
    } else {
        if ((scon & sfr::RI) == 0 && takeInput) {
            uint8_t byte = 0;
            if (takeInput(byte)) serialReceive(sfr, byte);
        }
        // The simulated transmitter finishes at once, so TI is back on every
        // read even right after the program cleared it.
        scon |= sfr::TI;
    }
    // Equal to TI alone only when RI is clear, so a physical port with TI still clear does not
    // count.
    if ((scon & (sfr::RI | sfr::TI)) == sfr::TI && foundNoInput) foundNoInput();
    return scon;
}

int SerialPort::inputDescriptor() const {
    if (!physicalSerial || physical.device() == nullptr || physical.device()->failed()) return -1;
    return physical.device()->descriptor();
}

uint8_t SerialPort::readSbuf(const SfrFile& sfr) {
    if (physicalSerial) return physical.readSbuf();
    return sfr.at(sfr::SBUF);
}

void SerialPort::writeSbuf(uint8_t byte) {
    ++written;
    if (physicalSerial) {
        physical.writeSbuf(byte);
        return;
    }
    if (transmit) transmit(byte);
}

bool SerialPort::timedReceive(uint8_t& byte) {
    if (physicalSerial) return false;
    // With takeInput set, timedKeys is not looked at, even when the source has nothing.
    if (takeInput) return takeInput(byte);
    if (timedKeys.empty()) return false;
    byte = timedKeys.front();
    timedKeys.pop_front();
    return true;
}

void serialReceive(SfrFile& sfr, uint8_t byte) {
    sfr.at(sfr::SBUF) = byte;
    sfr.at(sfr::SCON) |= sfr::RI;
}

}  // namespace tarno
