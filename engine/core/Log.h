// Log: the engine's few debug lines and the errors caught at callback boundaries.
// Lines go to stderr; tests can install a sink to read them back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the output (stderr by default); an empty sink restores stderr.
    static void SetSink(Sink sink);
    // When false, Info lines are dropped (tests and headless runs keep the output quiet).
    static void SetVerbose(bool verbose);
};

} // namespace engine
