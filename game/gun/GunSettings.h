// GunSettings: the two workshop switches that every gun reads while it works.
//
// They are process-wide values rather than fields of the workshop controller: the range
// reads the last smoke setting made in the workshop after the workshop scene is gone, and a
// gun outside the workshop must see unlimited ammunition off. The workshop controller writes
// both while it lives and turns `unlimitedAmmo` off again when it goes.
#pragma once

struct GunSettings {
    // Magazines and tubes keep their count when a cartridge is taken (off by default).
    inline static bool unlimitedAmmo = false;
    // Guns play their smoke particle system at each shot (on by default).
    inline static bool smokeFx = true;
};
