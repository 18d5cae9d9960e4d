#pragma once

// A record that describes an object to build; build makes it and keeps a pointer to it here.
class Merra_ObjectConstructorInfoBase {
public:
    virtual ~Merra_ObjectConstructorInfoBase() = default;
    virtual void* build() = 0;

    void* object = nullptr;  // the last object built, not owned
};
