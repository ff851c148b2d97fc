#include "game/framework/TimerManager.h"

#include "engine/scene/GameObject.h"

engine::Handle<TimerManager> TimerManager::Instance() {
    if (!*instance) {
        auto& go = engine::GameObject::Create("TimerManager");
        auto& manager = go.AddComponent<TimerManager>();
        instance = engine::Handle<TimerManager>(&manager); // also set by its enable hook
    }
    return instance;
}

void TimerManager::OnEnable() { instance = engine::Handle<TimerManager>(this); }

void TimerManager::Update() {
    const uint64_t pass = ++_passCount;
    std::shared_ptr<TimerList> keep = _list;
    TimerList& list = *keep;
    // Timers already stepped in this pass always form the front of the list: removal keeps the order
    // and new timers are appended. `i` is the first one not stepped yet.
    size_t i = 0;
    while (i < list.size()) {
        std::shared_ptr<Timer> timer = list[i];
        timer->_lastPass = pass;
        timer->UpdateTimer();
        if (i > list.size()) i = list.size();
        while (i > 0 && list[i - 1]->_lastPass != pass)
            --i;
        while (i < list.size() && list[i]->_lastPass == pass)
            ++i;
    }
}
