// GunTrace: writes what guns do into the replay trace (engine/host/Trace.h) as JSON lines.
//
//   {"frame":N,"event":"gunMode","gun":path,"mode":"SHOOTING"}
//   {"frame":N,"event":"shot","gun":path,"magazine":29}        (cartridges left; null: no supply)
//   {"frame":N,"event":"cartridgeFed","bolt":path,"magazine":28}   (left in the supply after the feed)
//   {"frame":N,"event":"cartridgeChambered","bolt":path,"magazine":28}
//   {"frame":N,"event":"cartridgeThrown","bolt":path,"fired":true}  (a spent case, or a live round)
//   {"frame":N,"event":"magazineOut","holder":path,"magazine":0}
//   {"frame":N,"event":"magazineIn","holder":path,"magazine":30}
//   {"frame":N,"event":"reloadStart","gun":path}, {"frame":N,"event":"reloadFinish","gun":path}
//   {"frame":N,"event":"cartridgesLoaded","gun":path,"magazine":6}  (a tube topped up; left after it)
//   {"frame":N,"event":"hammer","gun":path,"cocked":true}     (fully back; false: it fell for a shot)
//   {"frame":N,"event":"gate","gate":path,"open":true}        (a loading gate, the dust cover)
//   {"frame":N,"event":"pump","bolt":path,"atRear":true}      (the fore-end came to rest back / forward)
//   {"frame":N,"event":"boltTurn","bolt":path,"up":true}      (a bolt-action handle unlocked / locked)
// Nothing is built or written unless a trace is open.
#pragma once

namespace game {

// Subscribes the trace writers to GunEvents once per run (later calls do nothing).
void InstallGunTrace();

} // namespace game
