#pragma once
// Runs the real executable the way a user's shell would, and collects what it left.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace VantrelTest {

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;
};

// `environment` replaces the whole environment; `cwd` is the working directory.
ProcessResult runVantrel(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::filesystem::path& cwd);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text, unsigned mode = 0600);
unsigned modeOf(const std::filesystem::path& path);

// A fresh directory, removed at the end of the test.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace VantrelTest
