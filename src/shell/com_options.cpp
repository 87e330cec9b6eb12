/*
 * Recognises a serial device option at the current argument and stores its path; the paths and the
 * index change only when an option is taken.
 */
#include "shell/com_options.h"

namespace tarno {

ComOptionTake takeComOption(std::span<const std::string_view> args, std::size_t& i, ComDevicePaths& paths) {
    const std::string_view arg = args[i];
    for (const ComPort port : {ComPort::Com1, ComPort::Com2}) {
        const std::string_view name = port == ComPort::Com1 ? "--com1" : "--com2";
        if (!arg.starts_with(name)) continue;
        std::string_view path;
        if (arg.size() == name.size()) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return ComOptionTake::MissingPath;
            path = args[++i];
        } else if (arg[name.size()] == '=') {
            path = arg.substr(name.size() + 1);
            if (path.empty()) return ComOptionTake::MissingPath;
        } else {
            // A longer name such as "--com10" merely starts the same way, so it ends as
            // NotComOption for the caller to judge.
            continue;
        }
        paths.paths[comIndex(port)] = std::string(path);
        paths.given[comIndex(port)] = true;
        return ComOptionTake::Taken;
    }
    return ComOptionTake::NotComOption;
}

}  // namespace tarno
