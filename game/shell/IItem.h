// IItem: what every sellable item offers (guns, part items, colours, patterns), and
// LockDetails, the price of a locked item. The customisation items implement IItem too.
#pragma once

#include <string>

struct LockDetails {
    int Coins = 0; // the price in coins
};

class IItem {
public:
    virtual ~IItem() = default;
    virtual std::string Id() const = 0;
    virtual bool Locked() const = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual std::string Name() const = 0;
    virtual ::LockDetails LockDetails() const = 0;
};
