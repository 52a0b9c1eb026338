/*
 * Settles the bridge once, at construction; it is kept by reference and must outlive this object.
 */
#include "sdk/nativebridge/NativeClass.h"

NativeClass::NativeClass(std::string name, NativeBridge* bridge)
    : name_(std::move(name)), bridge_(bridge ? *bridge : NativeBridge::current()) {}
