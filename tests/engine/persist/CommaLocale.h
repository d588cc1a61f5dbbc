// Puts the process under a locale whose decimal separator is a comma, for the length of a
// scope, in both places a number formatter may look:
//  - the C++ global locale gets a numpunct facet with ',' (no installed locale needed);
//  - the C locale (printf, strtod) gets de_DE.UTF-8: the installed one when present, else
//    one generated with localedef into a private folder named by LOCPATH.
// CLocaleActive() says whether the C part could be set up on this machine.
#pragma once

#include "support/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <memory>
#include <string>

namespace persist_test {

struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class CommaLocale {
public:
    CommaLocale() {
        oldCxx_ = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
        if (const char* old = std::setlocale(LC_ALL, nullptr)) oldC_ = old;
        cActive_ = TrySetC();
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, oldC_.c_str());
        std::locale::global(oldCxx_);
        if (setLocPath_) unsetenv("LOCPATH");
    }
    bool CActive() const { return cActive_; }

private:
    bool TrySetC() {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
        // Generated once per test run; localedef takes about a second.
        static testing_support::TempFolder generated;
        static const bool made = [] {
            const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (generated.Path() / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
            return std::system(cmd.c_str()) == 0;
        }();
        if (!made) return false;
        setenv("LOCPATH", generated.Path().c_str(), 1);
        setLocPath_ = true;
        return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }

    std::locale oldCxx_;
    std::string oldC_ = "C";
    bool cActive_ = false;
    bool setLocPath_ = false;
};

} // namespace persist_test
