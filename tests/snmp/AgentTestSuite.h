// A GoogleTest suite that shares one net-snmp agent among its tests; they skip when the agent cannot start.
#pragma once

#include "SnmpdFixture.h"

#include <gtest/gtest.h>
#include <memory>

class TAgentTestSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Agent() = std::make_unique<TSnmpdAgent>();
        if (!Agent()->Start(&StartError()))
            Agent().reset();
    }
    static void TearDownTestSuite() { Agent().reset(); }
    static std::unique_ptr<TSnmpdAgent>& Agent()
    {
        static std::unique_ptr<TSnmpdAgent> agent;
        return agent;
    }
    static QString& StartError()
    {
        static QString error;
        return error;
    }
    void SetUp() override
    {
        if (!Agent())
            GTEST_SKIP() << StartError().toStdString();
    }
};
