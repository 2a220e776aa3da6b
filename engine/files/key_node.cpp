/*
 * Turns a key file's header into the 35 bytes of block 0 and back, and fills in the header of a
 * new key file. Encoding and decoding share one fixed layout, so an offset or width changed in one
 * must change in the other, or existing key files are misread.
 */
#include "engine/files/key_node.h"

namespace velmora::files {

using frame::get16;
using frame::get32;
using frame::put16;
using frame::put32;

std::array<std::uint8_t, kKeyFileHeaderBytes> KeyHeader::encode() const {
    std::array<std::uint8_t, kKeyFileHeaderBytes> b{};
    put32(b.data() + 0, root);
    put32(b.data() + 4, entries);
    put32(b.data() + 8, nodes);
    put32(b.data() + 12, last_leaf);
    put32(b.data() + 16, last_record);
    put32(b.data() + 20, first_record);
    put32(b.data() + 24, changing);
    b[28] = flags;
    b[29] = capacity;
    b[30] = components;
    put16(b.data() + 31, entry_size);
    put16(b.data() + 33, depth);
    return b;
}

KeyHeader KeyHeader::decode(const std::uint8_t* b) {
    KeyHeader h;
    h.root = get32(b + 0);
    h.entries = get32(b + 4);
    h.nodes = get32(b + 8);
    h.last_leaf = get32(b + 12);
    h.last_record = get32(b + 16);
    h.first_record = get32(b + 20);
    h.changing = get32(b + 24);
    h.flags = b[28];
    h.capacity = b[29];
    h.components = b[30];
    h.entry_size = get16(b + 31);
    h.depth = get16(b + 33);
    return h;
}

// The links and counts keep their defaults: one node, the root, at depth 1. A 10-byte key gives
// entries of 14 bytes and 499 / 14 = 35 of them to a node.
KeyHeader KeyHeader::fresh(std::uint8_t flags, std::uint8_t components, std::uint16_t key_length) {
    KeyHeader h;
    h.flags = flags;
    h.components = components;
    h.entry_size = static_cast<std::uint16_t>(key_length + 4);
    h.capacity = static_cast<std::uint8_t>(node_capacity(h.entry_size));
    return h;
}

}  // namespace velmora::files
