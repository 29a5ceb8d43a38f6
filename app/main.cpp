#include <cstdio>

int main() {
    std::printf("Quillstream %s\n", QS_VERSION);
    return 0;
}
