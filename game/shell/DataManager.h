// DataManager: the process-wide key-value file store (settings and unlock flags), reached
// through static operations. The store itself is KeyValueFileStore; DataManager is the
// component that owns the one loaded store, in the persistent-data folder, with the
// process-wide preference store holding its file list.
//
// A DataManager placed in a scene becomes the instance when there is none (and survives
// scene loads); a second one destroys its own object. Using the store with no instance
// creates one on a new object named "DataManager" in the running world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/shell/KeyValueFileStore.h"

#include <optional>
#include <string>

class DataManager : public engine::Component {
public:
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defValue = 0);
    static float GetFloat(const std::string& key, float defValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Deletes every key (their lines leave the data files, which stay in the folder).
    static void DeleteAll();

    // The single instance, created and initialised on first use.
    static DataManager& instance();

    // Loads the store (once; later calls do nothing).
    void Init();
    void AddKeyValue(const std::optional<KeyValue>& kv) { Loaded().AddKeyValue(kv); }
    KeyValueFileStore& Store() { return Loaded(); }

protected:
    void OnCreated() override;

private:
    KeyValueFileStore& Loaded();

    KeyValueFileStore store;
    bool initialised = false;
    inline static engine::Handle<DataManager> instance_;
};
