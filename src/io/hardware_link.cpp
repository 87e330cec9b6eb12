#include "io/hardware_link.h"

namespace tarno {

void HardwareLink::checkFailure() {
    if (device_.failed() && !reported_) {
        reported_ = true;
        if (failed) failed(device_.failure());
    }
}

void HardwareLink::linkSend(uint8_t byte) {
    device_.sendByte(byte, linkSendLimit);
    checkFailure();
}

uint8_t HardwareLink::linkRequest(uint8_t byte) {
    device_.discardInput();
    linkSend(byte);
    const auto reply = device_.waitByte(linkReplyWait);
    checkFailure();
    return reply.value_or(0x00);
}

uint8_t HardwareLink::linkReadSfr(uint8_t address) {
    return linkRequest(static_cast<uint8_t>(address | 0x80));
}

void HardwareLink::linkWriteSfr(uint8_t address, uint8_t value) {
    linkSend(static_cast<uint8_t>(address & 0x7F));
    linkSend(value);
}

}  // namespace tarno
