# Run by CPack after it made the package: leaves build/release/ with the releases only.
file(REMOVE_RECURSE ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages)
