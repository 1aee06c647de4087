#pragma once
// What a window may ask of the program beyond the runtime: the engine, and
// the parts of start-up and exit that the process owns.
#include "engine/engine.h"
#include "runtime/runtime.h"

namespace oravix {

class Host {
public:
    virtual Runtime& runtime() = 0;
    virtual Engine& engine() = 0;

    // Every exit of a first instance destroys MainWindow through one of these; a
    // hand's exit (exitProgram, the helper window's) asks first while something is armed.
    virtual void exitProgram() = 0;
    virtual void finishExit() = 0;
    // A refused second copy.
    virtual bool anotherInstanceRuns() = 0;
    virtual void endSecondInstance() = 0;

protected:
    ~Host() = default;
};

} // namespace oravix
