#include <cstdio>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"

int main(int argc, char** argv) {
    devices::HeadlessDevice device;
    engine::Engine engine(device);
    engine.RunFrames(60);
    std::printf("ringboard: ran 60 headless frames (the game is not assembled yet)\n");
    return 0;
}
