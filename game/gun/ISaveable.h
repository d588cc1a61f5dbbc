// ISaveable: a component whose edited state can be committed (builders, save-and-restore).
// The gun saves the components of its `_savables` list in order.
#pragma once

class ISaveable {
public:
    virtual ~ISaveable() = default;
    virtual void Save() = 0;
};
