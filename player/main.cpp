#include "host/scene/Engine.h"

int main() {
    host::Engine engine;
    engine.Run(1);
    return 0;
}
