#include "decode/input_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "decode/arguments.h"
#ifdef _WIN32
#include "decode/path_text.h"
#endif

namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& path) {
#ifdef _WIN32
    return wideText(path.c_str(), true);
#else
    return path.native();
#endif
}

bool isWavName(const fs::path& path) {
    std::string name = textOf(path.filename());
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".wav";
}

// Every .wav under the folder; false when the folder cannot be read at all.
// The error_code forms throughout: this program is built without exceptions.
bool addFolder(const fs::path& folder, std::vector<std::string>& out) {
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return false;
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        if (!it->is_directory(typeError) && isWavName(it->path())) found.push_back(textOf(it->path()));
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

void addInput(const std::string& text, InputList& list) {
    std::error_code error;
    PathString path = platformPath(text);
    if (text != "-" && fs::is_directory(fs::path(path), error)) {
        list.fromFolderOrList = true;
        size_t before = list.paths.size();
        if (addFolder(fs::path(path), list.paths)) {
            if (list.paths.size() == before) list.emptyFolders.push_back(text);
            return;
        }
    }
    list.paths.push_back(text);
}

// Standard input can be read once: as an input or as the list, not both, not twice.
bool readsStandardInputOnce(const std::vector<std::string>& inputs, const std::string& filesFrom,
                            std::string& error) {
    size_t readers = std::count(inputs.begin(), inputs.end(), std::string("-")) + (filesFrom == "-");
    if (readers > 1) error = "standard input ('-') can be read only once";
    return readers <= 1;
}

bool readLines(FILE* file, InputList& list) {
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) addInput(line, list);
        line.clear();
    }
    if (!line.empty()) addInput(line, list);
    return !std::ferror(file);
}

}  // namespace

bool listInputs(const std::vector<std::string>& arguments, const std::string& filesFrom, InputList& list,
                std::string& error) {
    if (!readsStandardInputOnce(arguments, filesFrom, error)) return false;
    for (const std::string& argument : arguments) addInput(argument, list);
    if (filesFrom.empty()) return true;
    list.fromFolderOrList = true;
    FILE* file = filesFrom == "-" ? stdin :
#ifdef _WIN32
                                  _wfopen(platformPath(filesFrom).c_str(), L"rb");
#else
                                  std::fopen(filesFrom.c_str(), "rb");
#endif
    bool read = file && readLines(file, list);
    if (file && file != stdin) std::fclose(file);
    if (!read) error = "cannot read the list '" + filesFrom + "'";
    return read && readsStandardInputOnce(list.paths, filesFrom, error);
}
