/*
 * Gives every Object a slot in one table and resolves handles against it. Construction reuses a
 * freed slot or appends one; release clears the slot and raises its generation, so a handle made
 * at generation 1 fails against 2 even after a new object moves in.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used, so a default handle never resolves
    std::vector<std::uint32_t> free;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}
} // namespace

Object::Object() {
    auto& table = Table();
    if (!table.free.empty()) {
        slot_ = table.free.back();
        table.free.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    table.slots[slot_].object = this;
    generation_ = table.slots[slot_].generation;
}

Object::~Object() { ReleaseSlot(); }

bool Object::IsAlive() const {
    const auto& table = Table();
    return slot_ != 0 && table.slots[slot_].object == this && table.slots[slot_].generation == generation_;
}

void Object::ReleaseSlot() {
    // The destructor runs this again after an early release; without the check the slot would
    // enter the free list twice, or be taken from its new owner.
    if (!IsAlive()) return;
    auto& table = Table();
    table.slots[slot_].object = nullptr;
    ++table.slots[slot_].generation;
    table.free.push_back(slot_);
}

Object* detail::ResolveSlot(std::uint32_t slot, std::uint32_t generation) {
    const auto& table = Table();
    if (slot == 0 || slot >= table.slots.size()) return nullptr;
    const Slot& s = table.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

} // namespace engine
