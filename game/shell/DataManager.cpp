/*
 * Gives static access to one key-value store owned by a single component. Each static call goes
 * through instance(), which finds or creates the component and makes sure its store is loaded
 * before the call is passed on. A component placed in a scene gets there through OnCreated
 * instead, and both ways meet in Init.
 */
#include "game/shell/DataManager.h"

#include "engine/persist/DataFolder.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/ProcessInstance.h"

#include <mutex>

namespace {
// Serialises creation of the instance (the store's rewrites have their own lock).
std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

DataManager& DataManager::instance() {
    // The mutex is not recursive, so nothing reached from here, Init and OnCreated included, may
    // call instance() again on this thread. It is released on return, before the caller uses the
    // store.
    std::lock_guard guard(CreationLock());
    DataManager& dm = shell_detail::GetOrCreateInstance(instance_, "DataManager", "DataManager");
    dm.Init();
    return dm;
}

void DataManager::OnCreated() {
    // Only the component that wins the claim loads the store.
    if (shell_detail::ClaimInstance(instance_, *this)) Init();
}

void DataManager::Init() {
    if (initialised) return;
    store.Init(engine::PersistentDataFolder(), engine::PreferenceStore::Current());
    // Set after loading, so that if loading throws, the next use tries again.
    initialised = true;
}

KeyValueFileStore& DataManager::Loaded() {
    Init();
    return store;
}

void DataManager::SetInt(const std::string& key, int value) { instance().store.SetInt(key, value); }
void DataManager::SetFloat(const std::string& key, float value) { instance().store.SetFloat(key, value); }
void DataManager::SetString(const std::string& key, const std::string& value) {
    instance().store.SetString(key, value);
}
int DataManager::GetInt(const std::string& key, int defValue) { return instance().store.GetInt(key, defValue); }
float DataManager::GetFloat(const std::string& key, float defValue) {
    return instance().store.GetFloat(key, defValue);
}
std::string DataManager::GetString(const std::string& key, const std::string& defValue) {
    return instance().store.GetString(key, defValue);
}
bool DataManager::HasKey(const std::string& key) { return instance().store.HasKey(key); }
void DataManager::DeleteKey(const std::string& key) { instance().store.DeleteKey(key); }

void DataManager::DeleteAll() {
    KeyValueFileStore& store = instance().Store();
    for (const auto& [key, value] : store.Snapshot()) store.DeleteKey(key);
}
