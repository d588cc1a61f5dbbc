// IGunOwned: a component that must know the gun it belongs to (the gun's customisation root).
// The gun hands itself over while it initialises.
#pragma once

class Gun;

class IGunOwned {
public:
    virtual ~IGunOwned() = default;
    virtual void SetGun(Gun* gun) = 0;
};
