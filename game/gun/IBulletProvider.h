// IBulletProvider: a gun's supply of cartridges (a detachable magazine or a fixed tube).
#pragma once

class IBulletProvider {
public:
    virtual ~IBulletProvider() = default;
    // Cartridges left.
    virtual int currentBullets() const = 0;
    // Capacity.
    virtual int maxBullets() const = 0;
    // The most cartridges one reload adds.
    virtual int maxReloadableBullet() const = 0;
    // Adds maxReloadableBullet() for -1, else bulletsCount clamped to 0..maxReloadableBullet();
    // the count stays within 0..maxBullets().
    virtual void Reload(int bulletsCount) = 0;
    // False when empty; otherwise true, and one cartridge fewer unless ammunition is unlimited.
    virtual bool TakeBullet() = 0;
};
