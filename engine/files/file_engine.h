#pragma once
#include "engine/frame/hooks.h"
#include "engine/frame/runtime.h"

namespace velmora::files {

// The file layer: record files, key files and the table of open files.
class FileEngine final : public frame::FileHooks {
public:
    explicit FileEngine(frame::Runtime& rt) : rt_(rt) {}
    void close_all() override;
    // Start-up: initialise the file layer.
    void initialise();

private:
    frame::Runtime& rt_;
};

}  // namespace velmora::files
