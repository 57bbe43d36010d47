#include "decode/input_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "decode/arguments.h"
#include "decode/audio_extensions.h"
#include "decode/column_text.h"
#include "decode/path_text.h"
#include "library/standard_input.h"

namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& path) {
#ifdef _WIN32
    return wideText(path.c_str(), true);
#else
    return path.native();
#endif
}

// Every regular file under the folder whose name ends in one of the extensions, into found; a
// folder that cannot be read, at any depth, gives its message in unreadable and
// the rest is walked on. Symbolic links to folders are not followed; anything
// but a regular file (a FIFO, a device) is left out, as it may never end.
// The error_code forms throughout: this program is built without exceptions.
void walkFolder(const fs::path& folder, const std::vector<std::string>& extensions, std::vector<std::string>& found,
                std::vector<std::string>& unreadable) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->is_directory(statusError) && !it->is_symlink(statusError))
            walkFolder(it->path(), extensions, found, unreadable);
        else if (hasExtension(textOf(it->path().filename()), extensions) && it->is_regular_file(statusError))
            found.push_back(textOf(it->path()));
    }
    if (error) unreadable.push_back("cannot read folder " + columnText(pathText(folder.c_str())) + ": " + error.message());
}

void addFolder(const fs::path& folder, InputList& list) {
    std::vector<std::string> found;
    walkFolder(folder, list.extensions, found, list.unreadable);
    std::sort(found.begin(), found.end());
    list.paths.insert(list.paths.end(), found.begin(), found.end());
}

void addInput(const std::string& text, InputList& list) {
    std::error_code error;
    PathString path = platformPath(text);
    if (!isStandardInput(text) && fs::is_directory(fs::path(path), error)) {
        list.fromFolderOrList = true;
        size_t before = list.paths.size(), unreadableBefore = list.unreadable.size();
        addFolder(fs::path(path), list);
        // A folder that could not be read has said so; one that was read and held nothing is noted.
        if (list.paths.size() == before && list.unreadable.size() == unreadableBefore) list.emptyFolders.push_back(text);
        return;
    }
    list.paths.push_back(text);
}

// Standard input can be read once: as an input or as the list, not both, not twice.
bool readsStandardInputOnce(const std::vector<std::string>& inputs, const std::string& filesFrom,
                            std::string& error) {
    size_t readers = size_t(std::count_if(inputs.begin(), inputs.end(), [](const std::string& input) {
                         return isStandardInput(input);
                     })) + isStandardInput(filesFrom);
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
    FILE* file = isStandardInput(filesFrom) ? stdin :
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
