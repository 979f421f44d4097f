#include "tests/support/front_end_replay.h"

#include <sstream>

#include "tests/support/stored_hero.h"

namespace vxtest {

namespace {

constexpr int kStepPasses = 10;  // between two steps
constexpr int kMostPassesWaited = 1000000000;  // the run's time limit ends a wait for good

}  // namespace

FrontEndSteps::FrontEndSteps() : m_text(kOpenLocalNetwork), m_pass(kLocalNetworkOpen + kStepPasses) {}

FrontEndSteps& FrontEndSteps::Click(int x, int y) {
    Add(0, "moveto " + std::to_string(x) + " " + std::to_string(y));
    Add(2, "button 0 down");
    return Add(2, "button 0 up");
}

FrontEndSteps& FrontEndSteps::Wait(const std::string& condition, int value) {
    Add(kStepPasses,
        "wait " + condition + " " + std::to_string(value) + " " + std::to_string(kMostPassesWaited));
    return After(kStepPasses);
}

FrontEndSteps& FrontEndSteps::After(int passes) {
    m_pass += passes;
    return *this;
}

FrontEndSteps& FrontEndSteps::Add(int passes, const std::string& event) {
    m_pass += passes;
    m_text += std::to_string(m_pass) + " " + event + "\n";
    return *this;
}

FrontEndSteps& FrontEndSteps::BringRosterHero() {
    After(kStepPasses).Click(kLoadCharacterX, kLoadCharacterY);
    // The creation screen opens on the next pass and shows the stored hero.
    return After(2 * kUseHeroPasses).Click(kUseHeroX, kUseHeroY);
}

FrontEndSteps& FrontEndSteps::MakeHero(const std::string& name) {
    After(kStepPasses).Click(kLoadCharacterX, kLoadCharacterY);
    // New hero and next share the bottom left button; the name box opens on the next pass.
    After(2 * kUseHeroPasses).Click(kNewHeroX, kNewHeroY);
    After(kStepPasses).Click(kNewHeroX, kNewHeroY);
    Add(kStepPasses, "text " + name).Add(kStepPasses, "key 1 down").Add(2, "key 1 up");
    return After(kStepPasses).Click(kUseHeroX, kUseHeroY);
}

std::string AppendAfterLastPass(const std::string& replay, const std::string& more) {
    // The passes of a replay's lines, comments and blank lines skipped.
    const auto forEachEvent = [](const std::string& text, auto&& take) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line.substr(0, line.find('#')));
            int pass = 0;
            std::string rest;
            if (!(words >> pass)) continue;
            std::getline(words, rest);
            take(pass, rest);
        }
    };
    int last = 0;
    forEachEvent(replay, [&](int pass, const std::string&) { last = pass; });
    std::string out = replay;
    forEachEvent(more, [&](int pass, const std::string& rest) { out += std::to_string(last + pass) + rest + "\n"; });
    return out;
}

}  // namespace vxtest
