// Advertising: full-screen video placements with a result.
//
// IAdvertising is what the game needs of an advertising service: initialise with the game's
// id, ask whether a placement is ready, show it and hear how it ended. LocalAdvertising is
// this platform's service: it shows its own placement, the "AdPlacement" template (a
// countdown panel; skippable placements offer Skip, the others must be watched to the end
// before Close appears), kept across scene loads until it reports.
//
// Readiness and results can be scripted (tests, replays): SetReady, and ScriptResult for the
// next showings of a placement, which then report at once without a panel. The environment
// variable BOLTWORKS_ADS scripts the service of a whole run, as comma-separated
// "placement=state" pairs with state ready, unready, finish, skip or fail:
//   BOLTWORKS_ADS="rewardedVideo=skip,video=unready"
// Results are always reported on the main thread; a panel destroyed before it reported
// reports Failed, and one still on screen when the service is replaced reports to the game all
// the same.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

enum class AdResult { Finished, Skipped, Failed };

class IAdvertising {
public:
    using ResultCallback = std::function<void(AdResult)>;
    virtual ~IAdvertising() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    // Shows the placement; `onResult` is called once with how it ended (Failed when not ready).
    virtual void Show(const std::string& placement, ResultCallback onResult) = 0;
};

class LocalAdvertising : public IAdvertising {
public:
    LocalAdvertising();
    ~LocalAdvertising() override { *self_ = nullptr; }
    LocalAdvertising(const LocalAdvertising&) = delete;
    LocalAdvertising& operator=(const LocalAdvertising&) = delete;

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsInitialized() const override { return initialized_; }
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement, ResultCallback onResult) override;

    // Every placement is ready once initialised, unless set otherwise here.
    void SetReady(const std::string& placement, bool ready) { ready_[placement] = ready; }
    // The next showing of `placement` reports `result` at once, without the panel (queued in order).
    void ScriptResult(const std::string& placement, AdResult result) { scripted_[placement].push_back(result); }
    // Placements the player may skip (by default "video").
    void SetSkippable(const std::string& placement, bool skippable);
    bool Skippable(const std::string& placement) const { return skippable_.count(placement) > 0; }
    // Reads BOLTWORKS_ADS (see above); unknown words are logged and ignored.
    void ApplyScript(const std::string& script);

    bool Showing() const { return showing_; }
    int ShownCount(const std::string& placement) const;
    const std::string& GameId() const { return gameId_; }

private:
    void Report(const std::string& placement, const ResultCallback& onResult, AdResult result);

    bool initialized_ = false;
    bool showing_ = false;
    std::string gameId_;
    std::map<std::string, bool> ready_;
    std::map<std::string, std::deque<AdResult>> scripted_;
    std::map<std::string, int> shown_;
    std::set<std::string> skippable_{"video"};
    // A panel on screen can outlive the service (a host installs another one meanwhile): it
    // holds this, which reads nullptr once the service is gone, and then reports to the game alone.
    std::shared_ptr<LocalAdvertising*> self_ = std::make_shared<LocalAdvertising*>(this);
};

const char* AdResultName(AdResult result);

} // namespace engine
