def pytest_configure(config):
    config.addinivalue_line(
        "markers",
        "bounds: a measurement of the native code's bounds on program bytes, which no interpreter "
        "changes; scripts/python-tests.sh runs these under one interpreter only")
