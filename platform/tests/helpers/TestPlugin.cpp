// A small shared library that the dynamic-library tests load from the program folder.

extern "C" {

__attribute__((visibility("default"))) int KvTestPluginTwiceAndOne(int value) {
    return value * 2 + 1;
}

__attribute__((visibility("default"))) extern const char KvTestPluginName[];
const char KvTestPluginName[] = "platform test plug-in";
}
