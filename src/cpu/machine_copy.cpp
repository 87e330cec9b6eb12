/*
 * Copies a Machine's changeable state into an image and back, and compares the two. Capture,
 * restore and both comparisons go through the same set of fields, so they must change together. A
 * null data block in an image marks a capture made with code and data overlapped.
 */
#include "cpu/machine_copy.h"

#include <cstring>

namespace tarno {
namespace {

// A field added to Machine that instructions can change must be copied here
// as well (and compared): then change the size below to the new one.
constexpr std::size_t knownMachineSize = 74480;

// The position counts as well as the entries: equal entries with a different next place the newest
// record elsewhere.
bool sameTrace(const TraceBuffer& a, const TraceBuffer& b) { return a.next == b.next && a.entries == b.entries; }

}  // namespace

// A field that fits into existing padding leaves the size unchanged and does not trip this check.
static_assert(sizeof(Machine) == knownMachineSize,
              "Machine has changed: copy its new state in captureMachine, restoreMachine and sameMachine");

std::size_t MachineImage::bytes() const {
    return sizeof(MachineImage) + (programStore ? sizeof(ProgramStore) : 0) + (data ? sizeof(MemoryBlock) : 0);
}

void captureInto(MachineImage& image, const Machine& m) {
    image.cpu = m.cpu;
    image.flags = m.flags;
    image.iram = m.iram;
    image.sfr = m.sfr;
    image.trace = m.trace;
    image.timed = m.timed;
    // Allocated on first use only; later captures overwrite the same block.
    if (!image.programStore) image.programStore = std::make_unique<ProgramStore>();
    *image.programStore = m.programStore;
    if (m.overlapped()) {
        // Dropping the block keeps null as the sign of overlap, which sameMachine relies on.
        image.data.reset();
    } else {
        if (!image.data) image.data = std::make_unique<MemoryBlock>();
        *image.data = *m.dataBlock;
    }
}

MachineImage captureMachine(const Machine& m) {
    MachineImage image;
    captureInto(image, m);
    return image;
}

void restoreMachine(Machine& m, const MachineImage& image) {
    m.cpu = image.cpu;
    m.flags = image.flags;
    m.iram = image.iram;
    m.sfr = image.sfr;
    m.trace = image.trace;
    m.timed = image.timed;
    // The image must have been filled by a capture, as this pointer is not tested.
    m.programStore = *image.programStore;
    if (image.data && m.dataBlock) *m.dataBlock = *image.data;
}

bool sameMachine(const Machine& m, const MachineImage& image) {
    if (!(m.cpu == image.cpu && m.flags == image.flags && m.iram == image.iram &&
          m.sfr.bytes == image.sfr.bytes && sameTrace(m.trace, image.trace) && m.timed == image.timed)) {
        return false;
    }
    if (std::memcmp(&m.programStore, image.programStore.get(), sizeof(ProgramStore)) != 0) return false;
    // Settles a differing overlap first, so the data block is dereferenced below only when both
    // sides have one.
    if (m.overlapped() != (image.data == nullptr)) return false;
    return m.overlapped() || *m.dataBlock == *image.data;
}

bool sameMachine(const Machine& a, const Machine& b) {
    if (!(a.cpu == b.cpu && a.flags == b.flags && a.iram == b.iram && a.sfr.bytes == b.sfr.bytes &&
          sameTrace(a.trace, b.trace) && a.timed == b.timed)) {
        return false;
    }
    if (std::memcmp(&a.programStore, &b.programStore, sizeof(ProgramStore)) != 0) return false;
    if (a.overlapped() != b.overlapped()) return false;
    return a.overlapped() || *a.dataBlock == *b.dataBlock;
}

}  // namespace tarno
