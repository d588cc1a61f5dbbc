// DesignedItem<Interface>: the fields every designer-made colour and pattern item has — id,
// name, pre-lock and price — and the item calls they answer. The pre-lock is all an item says
// of its lock: whether it is unlocked for a gun lives in the unlock records, so writing it
// does nothing here.
#pragma once

#include "game/shell/IItem.h"
#include "game/shell/RecordReader.h"

#include <string>

template <typename Interface>
class DesignedItem : public Interface {
public:
    bool Locked() const override { return _preLocked; }
    void SetLocked(bool) override {}
    std::string Name() const override { return _name; }
    ::LockDetails LockDetails() const override { return _lockDetails; }

    std::string _id;
    bool _preLocked = false;
    std::string _name;
    ::LockDetails _lockDetails;

protected:
    void ReadItemFields(RecordReader& r) {
        r.String("_id", _id);
        r.String("_name", _name);
        r.Bool("_preLocked", _preLocked);
        r.Price("_lockDetails", _lockDetails.Coins);
    }
};
