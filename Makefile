# The two commands of the README, and a few conveniences.
.PHONY: all setup build test demo bench fuzz soak release clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@bash scripts/build.sh

test: build
	@bash scripts/run-tests.sh

demo: build
	@bash scripts/demo.sh

bench: setup
	@bash scripts/bench.sh

# The programs to ship, without sanitizers: build/release/twlaunch (the
# Linux stub), twpack and Verify.jar; the Windows stub is build/win32's.
release: build
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >build/release.configure.log
	@cmake --build build/release -j "$$(nproc)" --target twlaunch twpack verifier >build/release.build.log
	@echo "release: build/release/twlaunch, build/release/twpack, build/release/Verify.jar, build/win32/twlaunch.exe"

# The soak test of the temporary area: SOAK_RUNS runs natively, a fifth of
# them under Wine.
SOAK_RUNS ?= 1000
soak: build
	@bash scripts/soak.sh $(SOAK_RUNS)

# Fuzzes every target of fuzz/ for FUZZ_SECONDS (FUZZ_JOBS processes each).
FUZZ_SECONDS ?= 60
fuzz: setup
	@bash scripts/fuzz.sh run $(FUZZ_SECONDS)

clean:
	rm -rf build
