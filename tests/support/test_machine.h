// Test support: the machine a test runs shared code on when it runs no session,
// switched on afresh by each test that uses it.
#pragma once
#include "machine/vpc/vpc.h"

inline Vpc& TestMachine()
{
    static Vpc* machine = new Vpc();
    return *machine;
}
